#include "store/projectdelete.h"

#include "adapters/programfolder.h"
#include "store/datamodule.h"
#include "store/transaction.h"

#include <QDir>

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
    QDir folder(projectFolder(sPrjName));
    if (folder.exists())
        folder.removeRecursively();
}

int DeletePrj(const QString& sPrjName) {
    Transaction transaction(DM->baseDb());
    if (!transaction.begin() || !deleteProjectRows(sPrjName) || !transaction.commit())
        return -1; // rolled back
    removeProjectFolder(sPrjName);
    return 0;
}
