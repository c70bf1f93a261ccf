#include "store/datamodule.h"

#include "adapters/programfolder.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "store/boundstatement.h"
#include "store/dailylog.h"
#include "store/datareaderror.h"
#include "store/filechanges.h"
#include "store/filekinds.h"
#include "store/statementseam.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <sqlite3.h>
#include <tuple>

TDM* DM = nullptr;
QString sCurPrjName;
QString sCurTypeIndex;
bool bPrjChanged = false;

namespace {

// Far above any real tender package or project file; a database beyond them is taken as damaged.
constexpr int kOutsideValueBytes = 16 * 1024 * 1024;
constexpr TQuery::Limits kOutsideReadLimits{100000, 64 * 1024 * 1024};

void startupFailure(const QString& text) {
    Dialogs::instance().message(nullptr, text, QString(), MsgIcon::Information, MsgButtons::Ok,
                                MsgResult::Ok);
    Application::requestTerminate();
}
} // namespace

TDM::TDM(QObject* owner)
    : QObject(owner), qryrun([this] { return baseDb(); }), qry1([this] { return baseDb(); }),
      qry3([this] { return zbDb(); }), qry4([this] { return zbTempDb(); }),
      qryexport([this] { return exportDb(); }) {
    setObjectName(QStringLiteral("DM"));
    for (TQuery* outside : {&qry3, &qry4, &qryexport})
        outside->setLimits(kOutsideReadLimits);
    DataModuleCreate(this);
}

TDM::~TDM() = default;

std::unique_ptr<SQLite::Database> TDM::connectFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return nullptr;
    try {
        auto db =
            std::make_unique<SQLite::Database>(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
        // Another program (or an export reading the same file) may hold a lock for a moment: a
        // statement waits for it rather than failing.
        db->setBusyTimeout(kBusyTimeoutMs);
        // Touch the schema so a file that is no database fails here and not at the first statement.
        StatementSeam::admit("select count(*) from sqlite_master");
        db->execAndGet("select count(*) from sqlite_master");
        return db;
    } catch (const SQLite::Exception&) {
        return nullptr;
    }
}

std::unique_ptr<SQLite::Database> TDM::connectOutsideFile(const QString& path) {
    auto db = connectFile(path);
    if (!db)
        return nullptr;
    try {
        // Only tables: a view can be endless, a trigger or a virtual table runs code of the package.
        static const char* const kNotTables =
            "select (select count(*) from sqlite_master where type in ('view','trigger'))"
            " + (select count(*) from pragma_table_list where type<>'table')";
        StatementSeam::admit(kNotTables);
        const int others = db->execAndGet(kNotTables).getInt();
        if (others != 0)
            return nullptr;
    } catch (const SQLite::Exception&) {
        return nullptr;
    }
    sqlite3_limit(db->getHandle(), SQLITE_LIMIT_LENGTH, kOutsideValueBytes);
    return db;
}

void TDM::DataModuleCreate(QObject*) {
    const QString base = ProgramFolder::file(QStringLiteral("DB\\SSTBBase.db"));
    const QString pack = ProgramFolder::file(QStringLiteral("DB\\SSTBPack.db"));
    if (!QFileInfo::exists(base))
        startupFailure(QStringLiteral("缺少数据文件"));
    if (!QFileInfo::exists(pack))
        startupFailure(QStringLiteral("缺少数据文件"));
    // A file that cannot be written (read-only, immutable) opens for reading only; every save would
    // then fail, so it fails the connection.
    const auto writable = [](std::unique_ptr<SQLite::Database> db) {
        return db && sqlite3_db_readonly(db->getHandle(), "main") == 0 ? std::move(db) : nullptr;
    };
    DISQLite3Database1 = writable(connectFile(base));
    if (!DISQLite3Database1)
        startupFailure(QStringLiteral("连接数据库失败"));
    DISQLite3Database2 = writable(connectFile(pack));
    if (!DISQLite3Database2)
        startupFailure(QStringLiteral("连接生成数据库失败"));
}

bool TDM::exec(SQLite::Database* db, const QString& sql, const SqlParams& params) {
    if (!db)
        return false;
    try {
        boundStatement(*db, sql, params).exec();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TDM::ExcSQL(const QString& sql, const SqlParams& params) {
    if (exec(baseDb(), sql, params))
        return true;
    WriteLog(describeStatement(sql, params));
    return false;
}

bool TDM::ExcSQLPack(const QString& sql, const SqlParams& params) {
    return exec(packDb(), sql, params);
}

bool TDM::RunSQL(const QString& sql, const SqlParams& params) {
    try {
        qryrun.open(sql, params);
        return true;
    } catch (const std::exception&) {
        qryrun.close();
        return false;
    }
}

Lookup TDM::findRow(const QString& sql, const SqlParams& params, QString* failure) {
    try {
        qryrun.open(sql, params);
    } catch (const std::exception& e) {
        qryrun.close();
        if (failure) {
            const auto* read = dynamic_cast<const DataReadError*>(&e);
            *failure =
                read ? read->messageFor(QFileInfo(read->file()).fileName()) : QString::fromUtf8(e.what());
        }
        WriteLog(describeStatement(sql, params));
        return Lookup::Failed;
    }
    return qryrun.eof() ? Lookup::Absent : Lookup::Found;
}

int TDM::ConnectZBDB(QString& sMsg) {
    sMsg.clear();
    DisConnectZBDB();
    DISQLite3Database3 = connectOutsideFile(ProgramFolder::file(
        QStringLiteral("Project\\") + sCurPrjName + QStringLiteral("\\ZBFile\\Data\\SSZBPack.db")));
    if (!DISQLite3Database3) {
        sMsg = QStringLiteral("连接招标文件数据库失败");
        return -1;
    }
    return 0;
}

int TDM::ConnectZBTempDB(QString& sMsg) {
    sMsg.clear();
    DisConnectZBTempDB();
    DISQLite3Database4 =
        connectOutsideFile(ProgramFolder::file(QStringLiteral("TempZBFile\\Data\\SSZBPack.db")));
    if (!DISQLite3Database4) {
        sMsg = QStringLiteral("连接招标文件数据库失败");
        return -1;
    }
    return 0;
}

void TDM::DisConnectZBTempDB() {
    qry4.close();
    DISQLite3Database4.reset();
}

void TDM::DisConnectZBDB() {
    qry3.close();
    DISQLite3Database3.reset();
}

int TDM::ConnectExportDB(const QString& sDBDir) {
    if (DISQLite3Database5)
        return -1;
    DISQLite3Database5 = connectOutsideFile(sDBDir);
    return DISQLite3Database5 ? 0 : -1;
}

void TDM::DisConnectExportDB() {
    qryexport.close();
    DISQLite3Database5.reset();
}

void TDM::WriteLog(const QString& sLog) {
    writeDailyLog(sLog);
}

QString TDM::tenderInfo(const QString& nodeName) {
    // A failed read raises its error: it must not pass for a tender without the value.
    qryrun.open(QStringLiteral("select NodeData from tZBSourceInfo where NodeName=? and PrjName=?"),
                {nodeName, sCurPrjName});
    return qryrun.eof() ? QString() : qryrun.asText(QStringLiteral("NodeData"));
}

QString TDM::GetBDBH() {
    return tenderInfo(QStringLiteral("bdbh"));
}

QString TDM::GetBDName() {
    return tenderInfo(QStringLiteral("bdname"));
}

bool TDM::ChangeTBFileName(const QString& sTBFileName) {
    const QString select = QStringLiteral("select FileName,FilePath from tFile where FileZTType=? and "
                                          "FileType=? and PrjName=?");
    switch (findRow(select, {FileSide::Bid, FileKind::BidDocument, sCurPrjName})) {
    case Lookup::Failed:
        return false;
    case Lookup::Absent:
        return true;
    case Lookup::Found:
        break;
    }
    const QString fileName = qryrun.asText(QStringLiteral("FileName"));
    const QString filePath = qryrun.asText(QStringLiteral("FilePath"));
    if (sTBFileName.trimmed() == fileName.trimmed())
        return true;
    // The new name may come from a server's reply: it must stay a bare name in the bid's folder.
    if (sTBFileName.contains(QLatin1Char('/')) || sTBFileName.contains(QLatin1Char('\\')) ||
        sTBFileName.trimmed() == QStringLiteral("..") || sTBFileName.trimmed() == QStringLiteral("."))
        return true;
    // Only the file-name part of the stored path changes: the folders stay, whatever their names.
    const qsizetype folderEnd =
        std::max(filePath.lastIndexOf(QLatin1Char('\\')), filePath.lastIndexOf(QLatin1Char('/'))) + 1;
    if (fileName.isEmpty() || filePath.mid(folderEnd) != fileName)
        return true;
    const QString newPath = filePath.left(folderEnd) + sTBFileName;
    const QString oldFull = ProgramFolder::file(filePath);
    const QString newFull = ProgramFolder::file(newPath);
    if (!QFileInfo::exists(oldFull))
        return true;
    // A file that already bears the new name (an attachment) is never replaced: the bid document then
    // keeps its name.
    if (QFileInfo::exists(newFull) || QFileInfo(newFull).isSymLink())
        return true;
    return renameBidDocument(oldFull, newFull, sTBFileName, newPath);
}

bool TDM::renameBidDocument(const QString& oldFull, const QString& newFull, const QString& newName,
                            const QString& newPath) {
    SQLite::Database* base = baseDb();
    SQLite::Database* pack = packDb();
    if (!base || !pack)
        return false;
    // The staging database joins the working database's connection, so that one transaction holds
    // the rows of both: they change together or not at all.
    if (!ExcSQL(QStringLiteral("attach database ? as staging"),
                {QFile::decodeName(QByteArray::fromStdString(pack->getFilename()))}))
        return false;
    const auto detach = qScopeGuard([this] {
        // Runs after the transaction has ended either way: a failed detach changes no row, and the
        // next attach fails as a failed rename.
        std::ignore = exec(baseDb(), QStringLiteral("detach database staging"), {});
    });
    // Left without a commit, it rolls both back and puts the file back: declared after the detach,
    // it ends before it.
    FileChanges changes;
    if (!changes.begin()) {
        WriteLog(QStringLiteral("begin transaction"));
        return false;
    }
    // A failed update is logged with its statement.
    if (!ExcSQL(QStringLiteral(
                    "update tFile set FileName=?,FilePath=? where FileZTType=? and FileType=? and PrjName=?"),
                {newName, newPath, FileSide::Bid, FileKind::BidDocument, sCurPrjName}) ||
        !ExcSQL(QStringLiteral("update staging.tFile set FileName=?,FilePath=? where FileType=?"),
                {newName, newPath, FileKind::BidDocument}))
        return false;
    if (!changes.move(oldFull, newFull)) {
        WriteLog(QStringLiteral("无法将“") + oldFull + QStringLiteral("”改名为“") + newFull +
                 QStringLiteral("”"));
        return false;
    }
    if (!changes.commit()) {
        WriteLog(QStringLiteral("commit"));
        return false;
    }
    return true;
}
