/*
 * Builds insert texts with positional placeholders, and the values bound to them from a query's
 * current row, for statements collected now and run later.
 */
#include "store/sqlstatements.h"

#include "store/query.h"

#include <utility>

QString insertStatement(const QString& table, const QStringList& columns) {
    // For table t and columns a,b this gives "insert into t(a,b) values (?,?)"; the names are
    // joined as given, without quoting.
    return QStringLiteral("insert into ") + table + QLatin1Char('(') + columns.join(QLatin1Char(',')) +
           QStringLiteral(") values (") +
           QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
}

SqlParams rowValues(const TQuery& row, const QStringList& columns, const QStringList& numbers,
                    SqlParams leading) {
    SqlParams values = std::move(leading);
    for (const QString& column : columns) {
        const QString text = row.asText(column);
        // Each value is read as text; for a number column, parsing waits until bind.
        values.push_back(numbers.contains(column) ? SqlValue::number(text) : SqlValue(text));
    }
    return values;
}
