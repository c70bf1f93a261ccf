#pragma once

#include <functional>
#include <string_view>

// For tests only: a hook that sees every statement the data module runs on any of its connections
// (reads, writes, attach and detach, begin and commit of a transaction, the reads that open a
// connection), and may refuse one. The rollback that undoes a failed operation is never offered: it is
// what keeps the operation's "nothing changed". The program never sets a hook; a refused statement
// fails as a statement that meets an I/O error does.
namespace StatementSeam {

// Gets each statement's text just before it runs; true refuses the statement.
using Hook = std::function<bool(std::string_view sql)>;

// Sets the hook (an empty one lets every statement run) and returns the one it replaces.
Hook setHook(Hook hook);

// Offers the statement to the hook; throws SQLite::Exception (SQLITE_IOERR) when it is refused.
void admit(std::string_view sql);

} // namespace StatementSeam
