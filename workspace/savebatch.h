#pragma once

#include <QString>

namespace SQLite {
class Database;
}

// Groups the statements of one save on a connection into a single transaction, so that a save of
// many fields costs one commit. Statements still run and fail one by one through the data module.
// Without a connection, or inside a transaction already open, it does nothing. Rolls back unless
// committed.
class SaveBatch {
public:
    explicit SaveBatch(SQLite::Database* db);
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    // False when the commit failed: the transaction is then rolled back, nothing of it is stored,
    // and error() tells why.
    bool commit();
    void rollback();
    QString error() const { return m_error; }

private:
    bool end(const char* statement);
    SQLite::Database* m_db = nullptr;
    QString m_error;
};
