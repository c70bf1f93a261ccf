/*
 * Opens the file read-only, binds the parameters as text in order, and collects each row's columns
 * as UTF-8 text.
 */
#include "tests/support/store/dbrows.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

QList<QStringList> dbRows(const QString& dbPath, const QString& sql, const QStringList& params) {
    // QFile::encodeName gives the path in the local file-name encoding that SQLite opens.
    SQLite::Database db(QFile::encodeName(dbPath).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement stmt(db, sql.toStdString());
    for (int i = 0; i < params.size(); ++i)
        stmt.bind(i + 1, params[i].toStdString());
    QList<QStringList> rows;
    while (stmt.executeStep()) {
        QStringList row;
        for (int c = 0; c < stmt.getColumnCount(); ++c)
            row.append(QString::fromUtf8(stmt.getColumn(c).getText()));
        rows.append(row);
    }
    return rows;
}
