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

void SaveBatch::commit() {
    end("COMMIT");
}

void SaveBatch::rollback() {
    end("ROLLBACK");
}

void SaveBatch::end(const char* statement) {
    if (!m_db)
        return;
    SQLite::Database* db = m_db;
    m_db = nullptr;
    try {
        db->exec(statement);
    } catch (const SQLite::Exception&) {
        // After a severe error SQLite has ended the transaction itself; a commit that failed for any
        // other reason must not leave it open for every later statement.
        if (sqlite3_get_autocommit(db->getHandle()) == 0) {
            try {
                db->exec("ROLLBACK");
            } catch (const SQLite::Exception&) {
            }
        }
    }
}
