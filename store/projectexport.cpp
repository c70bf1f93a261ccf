#include "store/projectexport.h"

#include "platform/filecopy.h"
#include "platform/programfolder.h"
#include "platform/ziparchive.h"
#include "store/datamodule.h"
#include "store/projectdelete.h"
#include "store/projectname.h"
#include "store/sqlstatements.h"

#include <QDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace {

const QString kExportFailed = QStringLiteral("导出文件失败");

// One staging table: its columns in the order written, and which of them hold numbers.
struct StagedTable {
    const char* table;
    QStringList columns;
    QStringList numbers;
};

const QList<StagedTable>& stagedTables() {
    static const QList<StagedTable> tables = {
        {"tOpenBidSet",
         {"NodeName", "ControlName", "ControlType", "DataType", "ControlCaption", "IsTBBJ", "NodeData"},
         {"IsTBBJ"}},
        {"tFile", {"FileName", "FileType", "FileZTType", "FilePath", "FileBZ"}, {"FileType", "FileZTType"}},
        {"tPassReview", {"psType", "psElement", "Location"}, {}},
        {"tScoringReview", {"pfType", "pfElement", "Location"}, {}},
        {"tZBSourceInfo", {"NodeName", "NodeCaption", "NodeData", "ControlType"}, {"ControlType"}},
    };
    return tables;
}

QString insertText(const QString& table, const QStringList& columns) {
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    return QStringLiteral("insert into ") + table + QLatin1Char('(') + columns.join(QLatin1Char(',')) +
           QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

SqlParams rowValues(const TQuery& q, const QStringList& columns, const QStringList& numbers) {
    SqlParams values;
    for (const QString& column : columns) {
        const QString text = q.asText(column);
        values.push_back(numbers.contains(column) ? SqlValue::number(text) : SqlValue(text));
    }
    return values;
}

// Empties the staging database and fills it with the project's rows, all or nothing.
// Returns an empty text on success, else the reason.
QString refillStaging(const QString& name) {
    if (!DM->packDb())
        return kExportFailed;
    SQLite::Transaction transaction(*DM->packDb());
    for (const char* table : {"tFile", "tPrjBaseInfo", "tPrjSourceInfo", "tPassReview", "tScoringReview",
                              "tOpenBidSet", "tZBSourceInfo"})
        DM->ExcSQLPack(QStringLiteral("delete from ") + QLatin1String(table));

    SqlStatements inserts;
    if (!DM->RunSQL(QStringLiteral("select * from tPrjBaseInfo where PrjName=?"), {name}) || DM->qryrun.eof())
        return QStringLiteral("未查询到项目信息");
    const QStringList baseColumns = {"PrjName",   "PrjType", "PrjWay", "PBBF", "CreateTime",
                                     "TypeIndex", "Mac",     "JMMac",  "IDE",  "JMIDE"};
    inserts.push_back(
        {insertText(QStringLiteral("tPrjBaseInfo"), baseColumns), rowValues(DM->qryrun, baseColumns, {})});
    for (const StagedTable& t : stagedTables()) {
        const QString table = QLatin1String(t.table);
        if (!DM->RunSQL(QStringLiteral("select * from ") + table + QStringLiteral(" where PrjName=?"),
                        {name}))
            continue; // a failed select counts as one without rows
        const QString sql = insertText(table, t.columns);
        for (; !DM->qryrun.eof(); DM->qryrun.next())
            inserts.push_back({sql, rowValues(DM->qryrun, t.columns, t.numbers)});
    }
    for (const SqlStatement& s : inserts)
        if (!DM->ExcSQLPack(s.sql, s.params))
            return QStringLiteral("复制投标文件数据错误");
    transaction.commit();
    return {};
}

} // namespace

int exportProjectFile(const QString& sPrjName, const QString& fileName, QString& sMsg) {
    sMsg.clear();
    try {
        sMsg = refillStaging(sPrjName);
        if (!sMsg.isEmpty())
            return -1;
        // A name from an old database that could lead outside Project\ is never zipped.
        if (!isBareFileName(sPrjName)) {
            sMsg = kExportFailed;
            return -1;
        }
        const QString folder = projectFolder(sPrjName);
        const QString dataFolder = folder + QStringLiteral("/TBFile/Data");
        // The project file must carry the rows just staged: a failed copy fails the export.
        if (!QDir().mkpath(dataFolder) ||
            !copyFileReplacing(ProgramFolder::file(QStringLiteral("DB\\SSTBPack.db")),
                               dataFolder + QStringLiteral("/STZBPack.db"))) {
            sMsg = kExportFailed;
            return -1;
        }
        if (!ZipArchive::zipFolder(folder, fileName)) {
            sMsg = kExportFailed;
            return -1;
        }
    } catch (const std::exception&) {
        sMsg = kExportFailed;
        return -1;
    }
    return 0;
}
