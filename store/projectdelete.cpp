#include "store/projectdelete.h"

#include "adapters/programfolder.h"
#include "store/datamodule.h"
#include "store/filechanges.h"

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

namespace {

// Rows of old databases may carry any name: never let one reach outside Project\.
bool staysInProjects(const QString& sPrjName) {
    return !sPrjName.isEmpty() && !sPrjName.contains(QLatin1Char('/')) &&
           !sPrjName.contains(QLatin1Char('\\')) && sPrjName != QStringLiteral(".") &&
           sPrjName != QStringLiteral("..") && !sPrjName.startsWith(FileJournal::kPrefix);
}

} // namespace

int DeletePrj(const QString& sPrjName) {
    // The folder goes into the journal and the rows go, in one transaction: after a failure, or a kill
    // at any step, the project is whole or wholly gone.
    FileChanges changes;
    if (!changes.begin() || (staysInProjects(sPrjName) && !changes.setAside(projectFolder(sPrjName))) ||
        !deleteProjectRows(sPrjName) || !changes.commit())
        return -1;
    return 0;
}
