#pragma once

namespace SQLite {
class Database;
}

// One transaction on a connection of the data module: begins when made (throws SQLite::Exception
// when it cannot), rolls back when left without commit(), also by an exception. Its begin and commit
// run as the data module's other statements do.
class DbTransaction {
public:
    explicit DbTransaction(SQLite::Database& db);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    // Throws SQLite::Exception when the commit fails; the transaction is then rolled back.
    void commit();

private:
    SQLite::Database& m_db;
    bool m_open = true;
};
