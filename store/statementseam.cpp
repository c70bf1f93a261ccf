/*
 * Keeps one process-wide test hook in a function-local static; admit consults it and turns a
 * refusal into an SQLITE_IOERR exception.
 */
#include "store/statementseam.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>
#include <utility>

namespace StatementSeam {

namespace {
Hook& current() {
    static Hook hook;
    return hook;
}
} // namespace

Hook setHook(Hook hook) {
    return std::exchange(current(), std::move(hook));
}

void admit(std::string_view sql) {
    if (current() && current()(sql))
        throw SQLite::Exception("statement refused (disk I/O error)", SQLITE_IOERR);
}

} // namespace StatementSeam
