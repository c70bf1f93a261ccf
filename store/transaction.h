#pragma once

#include <QString>

namespace SQLite {
class Database;
}

// One transaction on a connection of the data module. Nothing throws: begin and commit say whether
// they ran, error() tells why not. Left without a commit (or after a failed one) it rolls back. Its
// begin and commit are offered to StatementSeam as the data module's other statements are; the
// rollback that undoes the work is not.
class Transaction {
public:
    // Deferred takes the write lock at the first write; Immediate at once, so that no other
    // connection writes between the begin and the commit.
    enum class Lock { Deferred, Immediate };

    explicit Transaction(SQLite::Database* db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Fails without a connection, inside a transaction open already on it (never joins one), or
    // when the database refuses the begin.
    [[nodiscard]] bool begin(Lock lock = Lock::Deferred);
    // Fails when nothing was begun or the commit is refused: the transaction is then rolled back and
    // nothing of it is stored.
    [[nodiscard]] bool commit();
    void rollback();

    bool active() const { return m_active; }
    const QString& error() const { return m_error; }

private:
    SQLite::Database* m_db;
    bool m_active = false;
    QString m_error;
};
