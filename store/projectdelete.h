#pragma once

#include <QString>

// Deletes a project: its rows of the seven project tables in one transaction, then its folder
// Project\<name>\ (what cannot be removed stays, unreported). 0 on success; -1 when a row deletion
// failed, in which case nothing is deleted.
int DeletePrj(const QString& sPrjName);

// The seven deletions of a project's rows on the working database, each run whatever became of the
// others (a failing one is logged); for callers that run them inside their own transaction.
bool deleteProjectRows(const QString& sPrjName);

// Removes Project\<name>\ with everything in it; a name that could lead elsewhere removes nothing.
void removeProjectFolder(const QString& sPrjName);

// The full path of Project\<name>\ (without trailing separator).
QString projectFolder(const QString& sPrjName);
