#pragma once

// Makes one read of a table fail, as another program that takes the database between two reads
// would: from its creation on, the n-th statement that reads the table is refused when it is
// prepared, and with Span::EveryLaterRead every one after it too (a program that keeps the
// database). Counts the statements that read the table; lets every statement through once destroyed.

#include <QByteArray>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>
#include <utility>

class RefusedRead {
public:
    enum class Span { OneRead, EveryLaterRead };

    RefusedRead(SQLite::Database* db, QByteArray table, int n, Span span = Span::OneRead)
        : m_handle(db->getHandle()), m_table(std::move(table)), m_refused(n), m_span(span) {
        sqlite3_set_authorizer(m_handle, &RefusedRead::authorize, this);
    }
    ~RefusedRead() { sqlite3_set_authorizer(m_handle, nullptr, nullptr); }
    RefusedRead(const RefusedRead&) = delete;
    RefusedRead& operator=(const RefusedRead&) = delete;

    int reads() const { return m_reads; }

private:
    static int authorize(void* data, int action, const char* table, const char*, const char*, const char*) {
        auto* self = static_cast<RefusedRead*>(data);
        if (action == SQLITE_SELECT)
            self->m_counted = false;
        if (action != SQLITE_READ || qstrcmp(table, self->m_table) != 0)
            return SQLITE_OK;
        if (!self->m_counted) {
            self->m_counted = true;
            ++self->m_reads;
        }
        const bool refused = self->m_reads == self->m_refused ||
                             (self->m_span == Span::EveryLaterRead && self->m_reads > self->m_refused);
        return refused ? SQLITE_DENY : SQLITE_OK;
    }

    sqlite3* m_handle;
    QByteArray m_table;
    int m_refused;
    Span m_span;
    int m_reads = 0;
    bool m_counted = true;
};
