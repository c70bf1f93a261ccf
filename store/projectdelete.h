#pragma once

#include <QString>

// Deletes a project: its rows of the seven project tables and its folder Project\<name>\, bound to
// one transaction (filechanges.h). 0 on success; -1 when a row deletion or the move of the folder
// failed, in which case the project stays whole.
int DeletePrj(const QString& sPrjName);

// The seven deletions of a project's rows on the working database, each run whatever became of the
// others (a failing one is logged); for callers that run them inside their own transaction.
bool deleteProjectRows(const QString& sPrjName);

// The full path of Project\<name>\ (without trailing separator).
QString projectFolder(const QString& sPrjName);
