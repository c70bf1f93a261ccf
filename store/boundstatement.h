#pragma once

#include "store/sqlvalue.h"

#include <SQLiteCpp/Statement.h>

namespace SQLite {
class Database;
}

// The one way a data-module statement is made: offered to the statement seam, prepared on the
// connection, its values bound in order. Throws SQLite::Exception when the seam refuses it or SQLite
// cannot prepare or bind it (AppError for a value that is no number where one must be).
[[nodiscard]] SQLite::Statement boundStatement(SQLite::Database& db, const QString& sql,
                                               const SqlParams& params);
