#include "adapters/filesteps.h"
#include "adapters/programfolder.h"
#include "adapters/ziparchive.h"
#include "store/datamodule.h"
#include "store/datareaderror.h"
#include "store/dbtransaction.h"
#include "store/filekinds.h"
#include "store/leftovers.h"
#include "store/projectdelete.h"
#include "store/projectname.h"
#include "store/sqlstatements.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <tuple>

namespace {

const QString kPackageDamaged = QStringLiteral("导入招标文件失败，请检查招标文件是否已经损坏");
const QString kDataError = QStringLiteral("数据操作错误，请重新导入招标文件");

QString text(const TQuery& q, const char* column) {
    return q.asText(QLatin1String(column));
}

// The review tables a creation copies, in their order, and the message when one lacks its rows.
struct ReviewTable {
    QString table;
    QStringList columns;
    QString missing;
};
const ReviewTable kReviewTables[] = {
    {QStringLiteral("tPassReview"),
     {QStringLiteral("psType"), QStringLiteral("psElement")},
     QStringLiteral("招标文件未找到初步评审信息，请确认招标文件是否正确")},
    {QStringLiteral("tScoringReview"),
     {QStringLiteral("pfType"), QStringLiteral("pfElement")},
     QStringLiteral("招标文件未找到详细评审信息，请确认招标文件是否正确")},
};

// Reads the tender database (qry3) into the inserts of a creation, in the order they run. Returns the
// message of the first table that lacks its rows, or an empty text.
QString collectInserts(TQuery& q, const QString& prjName, SqlStatements& out, QString& typeIndex) {
    q.open(QStringLiteral("select * from tPrjBaseInfo"));
    if (q.eof())
        return QStringLiteral("招标文件未找到项目信息，请确认招标文件是否正确");
    typeIndex = text(q, "TypeIndex");
    out.push_back(
        {QStringLiteral("insert into tPrjBaseInfo(PrjName,PrjType,PrjWay,PBBF,CreateTime,TypeIndex) "
                        "values (?,?,?,?,?,?)"),
         {prjName, text(q, "PrjType"), text(q, "PrjWay"), text(q, "PBBF"),
          QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")), typeIndex}});

    q.open(QStringLiteral("select * from tFile"));
    if (q.eof())
        return QStringLiteral("招标文件未找到文件信息，请确认招标文件是否正确");
    for (; !q.eof(); q.next()) {
        const QString fileName = text(q, "FileName");
        if (!isBareFileName(fileName))
            return kPackageDamaged;
        out.push_back(
            {QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath,FileBZ) "
                            "values (?,?,?,?,?,?)"),
             {prjName, FileSide::Tender, fileName, SqlValue::number(text(q, "FileType")),
              QString(QStringLiteral("Project\\") + prjName + QStringLiteral("\\ZBFile\\File\\") + fileName),
              text(q, "FileBZ")}});
    }

    for (const ReviewTable& review : kReviewTables) {
        q.open(QStringLiteral("select * from ") + review.table);
        if (q.eof())
            return review.missing;
        const QString sql =
            insertStatement(review.table, QStringList{QStringLiteral("PrjName")} + review.columns);
        for (; !q.eof(); q.next())
            out.push_back({sql, rowValues(q, review.columns, {}, {prjName})});
    }

    q.open(QStringLiteral("select * from tOpenBidSet"));
    if (q.eof())
        return QStringLiteral("招标文件未找到开标一览表信息，请确认招标文件是否正确");
    for (int i = 0; !q.eof(); q.next(), ++i) {
        // 1 is a field of several lines; every other kind, a number or not, is a one-line edit.
        bool numeric = false;
        const bool memo = text(q, "ControlType").trimmed().toLongLong(&numeric) == 1 && numeric;
        const QString number = QString::number(i);
        out.push_back({QStringLiteral("insert into tOpenBidSet(PrjName,NodeName,ControlName,ControlCaption,"
                                      "ControlType,DataType,IsTBBJ) values (?,?,?,?,?,?,?)"),
                       {prjName, QString(QStringLiteral("Col") + number),
                        QString((memo ? QStringLiteral("mmoCol") : QStringLiteral("edtCol")) + number),
                        text(q, "KBCol"), memo ? QStringLiteral("TRZMemo") : QStringLiteral("TRZEdit"),
                        text(q, "DataType"), SqlValue::number(text(q, "IsTBBJ"))}});
    }

    q.open(QStringLiteral("select * from tPrjSourceInfo"));
    for (; !q.eof(); q.next())
        out.push_back(
            {QStringLiteral("insert into tZBSourceInfo(PrjName,NodeName,NodeCaption,NodeData,ControlType) "
                            "values (?,?,?,?,?)"),
             {prjName, text(q, "NodeName"), text(q, "NodeCaption"), text(q, "NodeData"),
              SqlValue::number(text(q, "ControlType"))}});
    q.close();
    return {};
}

// Replaces the project's rows by the collected ones, all or nothing.
bool writeRows(const QString& prjName, const SqlStatements& inserts) {
    if (!DM->baseDb())
        return false;
    try {
        DbTransaction transaction(*DM->baseDb());
        for (const char* table :
             {"tPrjBaseInfo", "tFile", "tPassReview", "tScoringReview", "tOpenBidSet", "tZBSourceInfo"})
            if (!DM->ExcSQL(QStringLiteral("delete from ") + QLatin1String(table) +
                                QStringLiteral(" where PrjName=?"),
                            {prjName}))
                return false; // rolled back
        for (const SqlStatement& s : inserts)
            if (!DM->ExcSQL(s.sql, s.params))
                return false; // rolled back
        transaction.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Puts the open project back when a creation fails: it changes only when the creation succeeds.
struct OpenProjectRestorer {
    QString name = sCurPrjName;
    QString typeIndex = sCurTypeIndex;
    bool succeeded = false;
    ~OpenProjectRestorer() {
        if (succeeded)
            return;
        sCurPrjName = name;
        sCurTypeIndex = typeIndex;
    }
};

} // namespace

// Creates a project from a tender package: unpacks it into Project\<name>\ZBFile\ and copies its rows
// into the working database in one transaction. A failure leaves the database and the open project as
// they were and removes the folders that this creation made.
int TDM::InitTBBase(const QString& sPrjName, const QString& ZBFilePath, QString& sMsg) {
    sMsg.clear();
    OpenProjectRestorer openBefore;
    sCurPrjName = sPrjName;
    if (!isValidProjectName(sPrjName)) {
        sMsg = projectNameRefusal(sPrjName);
        return -1;
    }
    // A half-written tender of a creation that was killed is not taken over.
    if (!Leftovers::clearTenderFolder(sPrjName)) {
        sMsg = kDataError;
        return -1;
    }
    const QString folder = projectFolder(sPrjName);
    const QString zbFolder = folder + QStringLiteral("/ZBFile");
    const QString madeFolder = !QFileInfo::exists(folder)     ? folder
                               : !QFileInfo::exists(zbFolder) ? zbFolder
                                                              : QString();
    const auto undo = [&] {
        DisConnectZBDB();
        if (!madeFolder.isEmpty())
            std::ignore = FileSteps::removeTree(madeFolder); // a tender folder alone goes at the next start
    };

    try {
        if (!ZipArchive::extract(ZBFilePath, zbFolder)) {
            sMsg = kPackageDamaged;
            undo();
            return -1;
        }
        if (ConnectZBDB(sMsg) != 0) {
            undo();
            return -1;
        }
        SqlStatements inserts;
        QString typeIndex;
        try {
            sMsg = collectInserts(qry3, sPrjName, inserts, typeIndex);
        } catch (const DataReadError& e) {
            sMsg = e.cause() == DataReadError::Cause::OverLimit
                       ? kPackageDamaged
                       : e.messageFor(QFileInfo(ZBFilePath).fileName());
        }
        if (sMsg.isEmpty() && !writeRows(sPrjName, inserts))
            sMsg = kDataError;
        if (!sMsg.isEmpty()) {
            undo();
            return -1;
        }
        sCurTypeIndex = typeIndex;
    } catch (...) {
        undo();
        throw;
    }
    // The tender database is read only here; closing it lets the project's folder go freely.
    DisConnectZBDB();
    openBefore.succeeded = true;
    return 0;
}
