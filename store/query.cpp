/*
 * Runs a select on the connection that the function object gives and copies the whole result into
 * memory as rows of QVariant, so later reads never touch the database. open binds and steps the
 * statement. It converts each column by its stored type while counting rows, and the bytes of
 * texts and blobs, against the limits. The readers look up a column of the current row by name,
 * ignoring case. copyRows moves the rest of a query into a TMemTableEh as text.
 */
#include "store/query.h"

#include "adapters/apperror.h"
#include "adapters/memtable.h"
#include "store/boundstatement.h"
#include "store/datareaderror.h"

#include <QFile>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

void TQuery::open(const QString& sql, const SqlParams& params) {
    // Clearing first keeps the columns and rows of an earlier result apart from the new one; the
    // query stays inactive until every row has been read.
    close();
    m_sql = sql;
    m_params = params;
    SQLite::Database* db = m_connection();
    if (!db)
        throw AppError(QStringLiteral("数据库未连接"));
    // The file name is kept for the errors raised here and later by cell.
    m_file = QFile::decodeName(QByteArray::fromStdString(db->getFilename()));
    const QString file = m_file;
    const auto overLimit = [&file] { return DataReadError(file, DataReadError::Cause::OverLimit, {}); };
    qint64 bytes = 0;
    try {
        SQLite::Statement stmt = boundStatement(*db, sql, params);
        const int count = stmt.getColumnCount();
        for (int c = 0; c < count; ++c)
            m_columns.append(QString::fromUtf8(stmt.getColumnName(c)));
        while (stmt.executeStep()) {
            // Checked before a row is added: with rows = 100 the 101st step throws, so a result of
            // exactly 100 rows still opens.
            if (m_limits.rows > 0 && m_rows.size() >= m_limits.rows)
                throw overLimit();
            QVector<QVariant> row(count);
            for (int c = 0; c < count; ++c) {
                const SQLite::Column col = stmt.getColumn(c);
                if (col.isText() || col.isBlob()) { // asking a number for its size would convert it
                    bytes += col.getBytes();
                    if (m_limits.bytes > 0 && bytes > m_limits.bytes)
                        throw overLimit();
                }
                // Integers become qint64, floats double, blobs QByteArray and texts QString; a
                // null leaves the invalid QVariant the row was made with, which isNull and the
                // readers test.
                if (col.isInteger())
                    row[c] = QVariant::fromValue<qint64>(col.getInt64());
                else if (col.isFloat())
                    row[c] = col.getDouble();
                else if (col.isBlob())
                    row[c] = QByteArray(static_cast<const char*>(col.getBlob()), col.getBytes());
                else if (!col.isNull())
                    row[c] = QString::fromUtf8(col.getText(), col.getBytes());
            }
            m_rows.append(row);
        }
    } catch (const SQLite::Exception& e) {
        // Each failure closes the query, so no partial rows stay readable, and then reports the
        // file and the cause.
        close();
        const QString text = QString::fromUtf8(e.what());
        throw DataReadError(file, DataReadError::causeOf(e.getErrorCode(), text), text);
    } catch (const std::bad_alloc&) {
        close();
        throw DataReadError(file, DataReadError::Cause::OutOfMemory, QStringLiteral("std::bad_alloc"));
    } catch (const AppError&) {
        close();
        throw;
    }
    m_active = true;
    m_row = 0;
}

void TQuery::close() {
    m_active = false;
    m_columns.clear();
    m_rows.clear();
    m_row = 0;
}

void TQuery::first() {
    // An inactive query is not reopened, so first does nothing after close or after a failed open.
    if (!m_active)
        return;
    // Local copies keep the arguments apart from the members that open reassigns.
    const QString sql = m_sql;
    const SqlParams params = m_params;
    open(sql, params);
}

void TQuery::next() {
    if (!eof())
        ++m_row;
}

qsizetype TQuery::columnIndex(const QString& column) const {
    // The first column whose name matches, ignoring case, wins when two share a name.
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QVariant& TQuery::cell(const QString& column) const {
    const qsizetype i = columnIndex(column);
    // The column is checked before the row, so a missing column is reported even past the last
    // row.
    if (i < 0)
        throw DataReadError(m_file, DataReadError::Cause::MissingTableOrColumn, column);
    if (eof())
        throw AppError(QStringLiteral("没有当前记录"));
    return m_rows[m_row][i];
}

bool TQuery::isNull(const QString& column) const {
    return !cell(column).isValid();
}

QString TQuery::asText(const QString& column) const {
    const QVariant& v = cell(column);
    if (!v.isValid())
        return {};
    // Doubles print with 15 significant digits, so a stored 0.1 reads "0.1" and not a longer
    // binary expansion; blobs are read as UTF-8.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

qint64 TQuery::asInteger(const QString& column) const {
    const QVariant& v = cell(column);
    if (!v.isValid())
        return 0;
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    // A double is truncated toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(v.toDouble());
    // Texts are parsed after trimming, so " 42 " gives 42 while "4.2" or "abc" throws.
    const QString text = v.toString().trimmed();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        throw AppError(QStringLiteral("'") + v.toString() + QStringLiteral("' 不是有效的整数"));
    return value;
}

void copyRows(TQuery& query, TMemTableEh& table) {
    QList<bool> present;
    for (const TMemTableEh::Field& field : table.fields())
        present.append(query.columns().contains(field.name, Qt::CaseInsensitive));
    QList<QVariantList> rows;
    rows.reserve(query.rowCount());
    for (; !query.eof(); query.next()) {
        QVariantList row;
        row.reserve(present.size());
        for (int i = 0; i < present.size(); ++i)
            row.append(present[i] ? query.asText(table.fields()[i].name) : QString());
        rows.append(row);
    }
    table.loadRows(rows);
}
