#pragma once

#include "store/sqlvalue.h"

#include <QString>
#include <vector>

// Statements collected first and run later in their order (inside one transaction).
struct SqlStatement {
    QString sql;
    SqlParams params;
};
using SqlStatements = std::vector<SqlStatement>;
