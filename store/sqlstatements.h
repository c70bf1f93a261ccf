#pragma once

#include "store/sqlvalue.h"

#include <QString>
#include <QStringList>
#include <vector>

// Statements collected first and run later in their order (inside one transaction).
struct SqlStatement {
    QString sql;
    SqlParams params;
};
using SqlStatements = std::vector<SqlStatement>;

class TQuery;

// "insert into <table>(<columns>) values (?,…)", one bound value per column.
QString insertStatement(const QString& table, const QStringList& columns);

// The leading values, then the current row's values of these columns as their text; a column listed
// in numbers binds as a number (an empty or non-numeric text then makes the statement fail).
SqlParams rowValues(const TQuery& row, const QStringList& columns, const QStringList& numbers,
                    SqlParams leading = {});
