#include "store/transaction.h"

#include "store/statementseam.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

Transaction::Transaction(SQLite::Database* db) : m_db(db) {}

Transaction::~Transaction() {
    rollback();
}

bool Transaction::begin(Lock lock) {
    if (!m_db) {
        m_error = QStringLiteral("数据库未连接");
        return false;
    }
    if (m_active || sqlite3_get_autocommit(m_db->getHandle()) == 0) {
        // Joining would make this commit a no-op that reports success with nothing stored.
        m_error = QStringLiteral("a transaction is open already on this connection");
        return false;
    }
    const char* statement = lock == Lock::Immediate ? "BEGIN IMMEDIATE" : "BEGIN";
    try {
        StatementSeam::admit(statement);
        m_db->exec(statement);
    } catch (const SQLite::Exception& e) {
        m_error = QString::fromUtf8(e.what());
        return false;
    }
    m_active = true;
    return true;
}

bool Transaction::commit() {
    if (!m_active) {
        m_error = QStringLiteral("no transaction to commit");
        return false;
    }
    try {
        StatementSeam::admit("COMMIT");
        m_db->exec("COMMIT");
    } catch (const SQLite::Exception& e) {
        m_error = QString::fromUtf8(e.what());
        // A commit that failed (a lock held too long, a full disk) leaves the transaction open: it is
        // rolled back so that no later statement joins it.
        rollback();
        return false;
    }
    m_active = false;
    return true;
}

void Transaction::rollback() {
    if (!m_active)
        return;
    m_active = false;
    // After a severe error SQLite has ended the transaction itself.
    if (sqlite3_get_autocommit(m_db->getHandle()) != 0)
        return;
    try {
        m_db->exec("ROLLBACK");
    } catch (const SQLite::Exception&) {
    }
}
