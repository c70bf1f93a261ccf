/*
 * Ties BEGIN and COMMIT to a scope, so that a scope left without a commit rolls the transaction
 * back.
 */
#include "store/dbtransaction.h"

#include "store/statementseam.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

DbTransaction::DbTransaction(SQLite::Database& db) : m_db(db) {
    StatementSeam::admit("BEGIN");
    m_db.exec("BEGIN");
}

DbTransaction::~DbTransaction() {
    // After a severe error SQLite has ended the transaction itself.
    if (m_open && sqlite3_get_autocommit(m_db.getHandle()) == 0) {
        // Errors are swallowed because the destructor may run while another exception unwinds, and
        // a throw then would terminate the program.
        try {
            m_db.exec("ROLLBACK");
        } catch (const SQLite::Exception&) {
        }
    }
}

void DbTransaction::commit() {
    StatementSeam::admit("COMMIT");
    m_db.exec("COMMIT");
    // Cleared only after COMMIT succeeds, so a failed commit leaves the transaction open for the
    // destructor to roll back.
    m_open = false;
}
