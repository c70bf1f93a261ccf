#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads rows straight from an SQLite file, beside the data module, so tests see what was committed.
// Every value reads as text (null as empty text); rows in the order of the statement.
QList<QStringList> dbRows(const QString& dbPath, const QString& sql, const QStringList& params = {});
