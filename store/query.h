#pragma once

#include "store/sqlvalue.h"

#include <QStringList>
#include <functional>

namespace SQLite {
class Database;
}

// A result set read forward by column name. Opened with a select text (values bound), it stands on
// its first row; first() runs the query again. Rows are copied when the query opens, so statements
// run meanwhile on the same connection do not disturb them.
class TQuery {
public:
    using ConnectionFn = std::function<SQLite::Database*()>;
    explicit TQuery(ConnectionFn connection) : m_connection(std::move(connection)) {}

    // Throws AppError when the statement fails (the query is then closed).
    void open(const QString& sql, const SqlParams& params = {});
    void close();
    bool active() const { return m_active; }

    bool eof() const { return !m_active || m_row >= m_rows.size(); }
    bool isEmpty() const { return !m_active || m_rows.isEmpty(); }
    void first();
    void next();
    qsizetype rowCount() const { return m_rows.size(); }

    // Column read of the current row: null reads as "" and 0. A text that is no integer raises AppError.
    QString asText(const QString& column) const;
    qint64 asInteger(const QString& column) const;
    bool isNull(const QString& column) const;
    const QStringList& columns() const { return m_columns; }
    QString sql() const { return m_sql; }

private:
    qsizetype columnIndex(const QString& column) const;
    const QVariant& cell(const QString& column) const;

    ConnectionFn m_connection;
    QString m_sql;
    SqlParams m_params;
    bool m_active = false;
    QStringList m_columns;
    QList<QVector<QVariant>> m_rows;
    qsizetype m_row = 0;
};
