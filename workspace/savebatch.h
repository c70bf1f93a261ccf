#pragma once

#include <QString>

namespace SQLite {
class Database;
}

// Groups the statements of one save on a connection into a single transaction, so that a save of
// many fields costs one commit and its statements are stored together or not at all. Statements
// still run and fail one by one through the data module. Without a connection, or inside a
// transaction already open, it does nothing. Rolls back unless committed.
class SaveBatch {
public:
    explicit SaveBatch(SQLite::Database* db);
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    // The transaction could not begin: no statement of the save may run (each would be stored on its
    // own), and error() tells why.
    bool failed() const { return m_failed; }
    // False when the transaction could not begin or the commit failed: the transaction is then rolled
    // back, nothing of it is stored, and error() tells why.
    bool commit();
    void rollback();
    QString error() const { return m_error; }

private:
    bool end(const char* statement);
    SQLite::Database* m_db = nullptr;
    bool m_failed = false;
    QString m_error;
};
