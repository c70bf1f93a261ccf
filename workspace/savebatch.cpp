#include "workspace/savebatch.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

SaveBatch::SaveBatch(SQLite::Database* db) {
    if (!db)
        return;
    try {
        db->exec("BEGIN");
        m_db = db;
    } catch (const SQLite::Exception&) {
        // A transaction is open already: the statements join it.
    }
}

SaveBatch::~SaveBatch() {
    rollback();
}

bool SaveBatch::commit() {
    return end("COMMIT");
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
