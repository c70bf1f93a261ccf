#pragma once

#include "store/sqlvalue.h"

#include <QList>
#include <QString>
#include <QStringList>

// The staging database (DB\SSTBPack.db) carries one project's rows into a project file or a bid
// package. Export and package writer refill it with different tables and columns, given as data.

// One table copied into the staging database: the rows the select returns (it binds the project's
// name, then selectValues), the columns written in their order, and which of them hold numbers.
struct StagedRows {
    QString select;
    QString table;
    QStringList columns;
    QStringList numbers;
    SqlParams selectValues = {};
};

struct StagingContent {
    QStringList projectColumns; // the tPrjBaseInfo columns written
    QList<StagedRows> tables;   // in the order written
};

// Empties the staging database and fills it with the project's rows, all or nothing: a failed read or
// insert leaves the staging database as it was. Without the project's row the staging database is
// left empty. Returns an empty text, the failed read's message (naming the database file and the
// cause), "未查询到项目信息" or "复制投标文件数据错误"; throws AppError when the staging database is
// not connected.
QString refillStaging(const QString& project, const StagingContent& content);

// Copies the staging database to "STZBPack.db" in the project's TBFile\Data folder, making the folder.
bool copyStagingToProject(const QString& project);
