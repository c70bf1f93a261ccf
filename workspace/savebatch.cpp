#include "workspace/savebatch.h"

#include "store/statementseam.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

SaveBatch::SaveBatch(SQLite::Database* db) {
    if (!db)
        return;
    try {
        StatementSeam::admit("BEGIN");
        db->exec("BEGIN");
        m_db = db;
    } catch (const SQLite::Exception& e) {
        // Inside a transaction open already the statements join it; otherwise the save cannot run.
        if (sqlite3_get_autocommit(db->getHandle()) != 0) {
            m_failed = true;
            m_error = QString::fromUtf8(e.what());
        }
    }
}

SaveBatch::~SaveBatch() {
    rollback();
}

bool SaveBatch::commit() {
    return !m_failed && end("COMMIT");
}

void SaveBatch::rollback() {
    end("ROLLBACK");
}

bool SaveBatch::end(const char* statement) {
    if (!m_db)
        return true;
    SQLite::Database* db = m_db;
    m_db = nullptr;
    try {
        // The rollback that undoes a save is not offered to the seam: it is what keeps the save's
        // "nothing stored".
        if (qstrcmp(statement, "ROLLBACK") != 0)
            StatementSeam::admit(statement);
        db->exec(statement);
        return true;
    } catch (const SQLite::Exception& e) {
        m_error = QString::fromUtf8(e.what());
        // A commit that failed (a lock held too long, a full disk) leaves the transaction open; it is
        // rolled back so that no later statement joins it. After a severe error SQLite has ended it
        // itself.
        if (sqlite3_get_autocommit(db->getHandle()) == 0) {
            try {
                db->exec("ROLLBACK");
            } catch (const SQLite::Exception&) {
            }
        }
        return false;
    }
}
