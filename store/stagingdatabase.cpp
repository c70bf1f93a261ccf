#include "store/stagingdatabase.h"

#include "platform/apperror.h"
#include "platform/filecopy.h"
#include "platform/programfolder.h"
#include "store/datamodule.h"
#include "store/projectdelete.h"
#include "store/sqlstatements.h"

#include <QDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

QString refillStaging(const QString& project, const StagingContent& content) {
    if (!DM->packDb())
        throw AppError(QStringLiteral("staging database not connected"));
    SQLite::Transaction transaction(*DM->packDb());
    for (const char* table : {"tFile", "tPrjBaseInfo", "tPrjSourceInfo", "tPassReview", "tScoringReview",
                              "tOpenBidSet", "tZBSourceInfo"})
        (void)DM->ExcSQLPack(QStringLiteral("delete from ") +
                             QLatin1String(table)); // whatever becomes of each

    if (!DM->RunSQL(QStringLiteral("select * from tPrjBaseInfo where PrjName=?"), {project}) ||
        DM->qryrun.eof()) {
        transaction.commit();
        return QStringLiteral("未查询到项目信息");
    }
    SqlStatements inserts;
    inserts.push_back({insertStatement(QStringLiteral("tPrjBaseInfo"), content.projectColumns),
                       rowValues(DM->qryrun, content.projectColumns, {})});
    for (const StagedRows& staged : content.tables) {
        SqlParams params{project};
        params.insert(params.end(), staged.selectValues.begin(), staged.selectValues.end());
        if (!DM->RunSQL(staged.select, params))
            continue; // a failed select counts as one without rows
        const QString sql = insertStatement(staged.table, staged.columns);
        for (; !DM->qryrun.eof(); DM->qryrun.next())
            inserts.push_back({sql, rowValues(DM->qryrun, staged.columns, staged.numbers)});
    }
    for (const SqlStatement& insert : inserts)
        if (!DM->ExcSQLPack(insert.sql, insert.params))
            return QStringLiteral("复制投标文件数据错误");
    transaction.commit();
    return {};
}

bool copyStagingToProject(const QString& project) {
    const QString dataFolder = projectFolder(project) + QStringLiteral("/TBFile/Data");
    return QDir().mkpath(dataFolder) &&
           copyFileReplacing(ProgramFolder::file(QStringLiteral("DB\\SSTBPack.db")),
                             dataFolder + QStringLiteral("/STZBPack.db"));
}
