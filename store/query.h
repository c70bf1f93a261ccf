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
class TMemTableEh;

class TQuery {
public:
    using ConnectionFn = std::function<SQLite::Database*()>;
    explicit TQuery(ConnectionFn connection) : m_connection(std::move(connection)) {}

    // Bounds for reading a database that came from outside (0: unbounded). A read beyond them fails.
    struct Limits {
        qsizetype rows = 0;
        qint64 bytes = 0; // texts and blobs of all rows together
    };
    void setLimits(Limits limits) { m_limits = limits; }

    // Throws DataReadError when the statement fails or goes beyond the limits (the query is then
    // closed), AppError when there is no connection.
    void open(const QString& sql, const SqlParams& params = {});
    void close();
    bool active() const { return m_active; }

    bool eof() const { return !m_active || m_row >= m_rows.size(); }
    bool isEmpty() const { return !m_active || m_rows.isEmpty(); }
    void first();
    void next();
    qsizetype rowCount() const { return m_rows.size(); }

    // Column read of the current row: null reads as "" and 0. A column the query lacks raises
    // DataReadError, a text that is no integer AppError.
    QString asText(const QString& column) const;
    qint64 asInteger(const QString& column) const;
    bool isNull(const QString& column) const;
    const QStringList& columns() const { return m_columns; }
    QString sql() const { return m_sql; }

private:
    qsizetype columnIndex(const QString& column) const;
    const QVariant& cell(const QString& column) const;

    ConnectionFn m_connection;
    Limits m_limits;
    QString m_sql;
    QString m_file; // the database file read
    SqlParams m_params;
    bool m_active = false;
    QStringList m_columns;
    QList<QVector<QVariant>> m_rows;
    qsizetype m_row = 0;
};

// Replaces the table's rows by the query's rows from its current row to its end; each of the
// table's fields takes the column of its name, or "" when the query has none.
void copyRows(TQuery& query, TMemTableEh& table);
