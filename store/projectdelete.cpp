/*
 * Removes a project's rows and its folder. DeletePrj runs deleteProjectRows inside a DbTransaction
 * and commits only when all seven deletions succeed. Only after the commit does it remove
 * Project\<name> through removeProjectFolder, which refuses names that could point outside that
 * folder.
 */
#include "store/projectdelete.h"

#include "adapters/filesteps.h"
#include "adapters/programfolder.h"
#include "store/datamodule.h"
#include "store/dbtransaction.h"

#include <QDir>
#include <SQLiteCpp/Database.h>
#include <tuple>

QString projectFolder(const QString& sPrjName) {
    return ProgramFolder::file(QStringLiteral("Project\\") + sPrjName);
}

bool deleteProjectRows(const QString& sPrjName) {
    static const char* const tables[] = {"tFile",          "tOpenBidSet",    "tPassReview",  "tPrjBaseInfo",
                                         "tPrjSourceInfo", "tScoringReview", "tZBSourceInfo"};
    bool ok = true;
    for (const char* table : tables)
        ok = DM->ExcSQL(QStringLiteral("delete from ") + QLatin1String(table) +
                            QStringLiteral(" where PrjName=?"),
                        {sPrjName}) &&
             ok;
    return ok;
}

void removeProjectFolder(const QString& sPrjName) {
    // Rows of old databases may carry any name: never let one reach outside Project\.
    if (sPrjName.isEmpty() || sPrjName.contains(QLatin1Char('/')) || sPrjName.contains(QLatin1Char('\\')) ||
        sPrjName == QStringLiteral(".") || sPrjName == QStringLiteral(".."))
        return;
    // The rows are gone already: a folder that stays is not reported.
    std::ignore = FileSteps::removeTree(projectFolder(sPrjName));
}

int DeletePrj(const QString& sPrjName) {
    if (!DM->baseDb())
        return -1;
    try {
        DbTransaction transaction(*DM->baseDb());
        if (!deleteProjectRows(sPrjName))
            return -1; // rolled back
        transaction.commit();
    } catch (const std::exception&) {
        return -1;
    }
    // Reached only after the commit, so a failed deletion leaves the folder in place; a folder
    // that cannot be removed still gives 0.
    removeProjectFolder(sPrjName);
    return 0;
}
