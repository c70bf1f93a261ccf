/*
 * Refills the staging database with one project's rows and copies that file into the project's
 * folder. refillStaging runs inside one DbTransaction: it deletes the listed tables, reads the
 * project's tPrjBaseInfo row, then reads each StagedRows select through DM->qryrun and gathers
 * every insert in memory, and only then runs the inserts. Every failure returns before the commit,
 * which is what the header's promise that a failed refill leaves the staging database as it was
 * rests on. readRows turns a DataReadError into its message, and copyStagingToProject copies the
 * staging file once the folder exists.
 */
#include "store/stagingdatabase.h"

#include "adapters/apperror.h"
#include "adapters/filecopy.h"
#include "adapters/filesteps.h"
#include "adapters/programfolder.h"
#include "store/datamodule.h"
#include "store/datareaderror.h"
#include "store/dbtransaction.h"
#include "store/projectdelete.h"
#include "store/sqlstatements.h"

#include <QDir>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>

namespace {

// Reads into the statement query; the read's own message (the database file and the cause) when it
// fails, empty when it succeeded.
QString readRows(const QString& sql, const SqlParams& params) {
    // Only DataReadError becomes a message; any other exception from the open leaves this
    // function.
    try {
        DM->qryrun.open(sql, params);
    } catch (const DataReadError& e) {
        // The message names only the file's own name, without its folder.
        return e.messageFor(QFileInfo(e.file()).fileName());
    }
    return {};
}

} // namespace

QString refillStaging(const QString& project, const StagingContent& content) {
    // Without a connection the call throws instead of returning a message, so callers must handle
    // both.
    if (!DM->packDb())
        throw AppError(QStringLiteral("staging database not connected"));
    // The deletes, the reads and the inserts all share this transaction, so the empty tables only
    // become visible together with the new rows.
    DbTransaction transaction(*DM->packDb());
    // Rows of the previous content left behind would travel with this project's.
    for (const char* table : {"tFile", "tPrjBaseInfo", "tPrjSourceInfo", "tPassReview", "tScoringReview",
                              "tOpenBidSet", "tZBSourceInfo"})
        if (!DM->ExcSQLPack(QStringLiteral("delete from ") + QLatin1String(table)))
            return QStringLiteral("复制投标文件数据错误");

    // A table that cannot be read fails the refill: rows missing from it would travel as "no rows".
    QString failure = readRows(QStringLiteral("select * from tPrjBaseInfo where PrjName=?"), {project});
    // Returning here skips the commit, so the deletes above are not kept.
    if (!failure.isEmpty())
        return failure;
    // If the project has no row, the deletes are committed, which leaves the staging database
    // empty, as the header states.
    if (DM->qryrun.eof()) {
        transaction.commit();
        return QStringLiteral("未查询到项目信息");
    }
    SqlStatements inserts;
    // The project's row comes first, and no column of it is marked as a number.
    inserts.push_back({insertStatement(QStringLiteral("tPrjBaseInfo"), content.projectColumns),
                       rowValues(DM->qryrun, content.projectColumns, {})});
    for (const StagedRows& staged : content.tables) {
        // The project is always bound first. For example, a select "...where PrjName=? and
        // FileType=?" with selectValues {4} is bound with {project, 4}.
        SqlParams params{project};
        params.insert(params.end(), staged.selectValues.begin(), staged.selectValues.end());
        failure = readRows(staged.select, params);
        if (!failure.isEmpty())
            return failure;
        const QString sql = insertStatement(staged.table, staged.columns);
        // Each row the select returns becomes one insert.
        for (; !DM->qryrun.eof(); DM->qryrun.next())
            inserts.push_back({sql, rowValues(DM->qryrun, staged.columns, staged.numbers)});
    }
    // Every read has finished before the first insert runs, so a failed read returns having
    // written nothing.
    for (const SqlStatement& insert : inserts)
        if (!DM->ExcSQLPack(insert.sql, insert.params))
            return QStringLiteral("复制投标文件数据错误");
    transaction.commit();
    return {};
}

bool copyStagingToProject(const QString& project) {
    // The staging file lands at <project folder>/TBFile/Data/STZBPack.db.
    const QString dataFolder = projectFolder(project) + QStringLiteral("/TBFile/Data");
    // The && short-circuits, so the copy is never tried when the folder cannot be made.
    return FileSteps::makePath(dataFolder) &&
           copyFileReplacing(ProgramFolder::file(QStringLiteral("DB\\SSTBPack.db")),
                             dataFolder + QStringLiteral("/STZBPack.db"));
}
