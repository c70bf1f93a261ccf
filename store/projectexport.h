#pragma once

#include <QString>

// Writes the project file (".bxFile") of a project to fileName: refills the staging database with the
// project's rows (in one transaction), copies it to Project\<name>\TBFile\Data\STZBPack.db and zips
// the project's folder. 0 done; -1 failed with the reason in sMsg.
int exportProjectFile(const QString& sPrjName, const QString& fileName, QString& sMsg);
