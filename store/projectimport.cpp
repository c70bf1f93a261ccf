#include "store/projectimport.h"

#include "adapters/filecopy.h"
#include "adapters/filesteps.h"
#include "adapters/programfolder.h"
#include "adapters/ziparchive.h"
#include "platform/dialogs.h"
#include "store/datamodule.h"
#include "store/datareaderror.h"
#include "store/dbtransaction.h"
#include "store/filekinds.h"
#include "store/leftovers.h"
#include "store/projectdelete.h"
#include "store/projectlookup.h"
#include "store/projectname.h"
#include "store/sqlstatements.h"
#include "store/storedfiles.h"
#include "store/waitcursor.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <optional>
#include <tuple>

namespace {

const QString kImportFailed = QStringLiteral("导入文件失败");
const QString kProjectFileDamaged = QStringLiteral("导入文件失败[项目文件已经损坏]");

// One table of the project database: the columns taken over after PrjName, and which hold numbers.
struct ImportedTable {
    const char* table;
    QStringList columns;
    QStringList numbers;
};

const QList<ImportedTable>& importedTables() {
    static const QList<ImportedTable> tables = {
        {"tFile", {"FileName", "FileType", "FileZTType", "FilePath", "FileBZ"}, {"FileType", "FileZTType"}},
        {"tOpenBidSet",
         {"NodeName", "ControlName", "ControlCaption", "ControlType", "DataType", "IsTBBJ", "NodeData"},
         {"IsTBBJ"}},
        {"tPassReview", {"psType", "psElement", "Location"}, {}},
        {"tZBSourceInfo", {"NodeName", "NodeCaption", "NodeData", "ControlType"}, {"ControlType"}},
        {"tScoringReview", {"pfType", "pfElement", "Location"}, {}},
    };
    return tables;
}

// Where FilePath is bound in a tFile insert: after PrjName, FileName, FileType and FileZTType.
constexpr size_t kFilePathParam = 4;

struct ListedFile {
    QString fileName;
    qint64 kind; // FileZTType: FileSide::Tender or FileSide::Bid
};

// A stored path of a project's file must stay inside that project's folder (an empty one names nothing).
bool staysInProject(const QString& filePath, const QString& name) {
    if (filePath.isEmpty())
        return true;
    const QStringList parts = ZipArchive::safeMemberPath(filePath).split(QLatin1Char('/'));
    return parts.size() > 2 && parts[0] == QStringLiteral("Project") && sameProjectName(parts[1], name);
}

QString uniqueFolder(const QString& parent, const QString& base) {
    QString candidate = parent + base;
    for (int i = 1; QFileInfo::exists(candidate); ++i)
        candidate = parent + base + QString::number(i);
    return candidate;
}

// Copies every file below `from` that `to` does not hold yet to the same place below `to`. False when
// one cannot be copied.
bool copyMissingFiles(const QString& from, const QString& to) {
    const QDir root(from);
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + root.relativeFilePath(file);
        if (QFileInfo::exists(target))
            continue;
        if (!FileSteps::makePath(QFileInfo(target).absolutePath()) || !copyFileReplacing(file, target))
            return false;
    }
    return true;
}

// Puts the staged folder in the project's place; a folder already there is moved into the work
// folder, and back again by undo().
class FolderSwap {
public:
    FolderSwap(QString staged, QString target, QString aside)
        : m_staged(std::move(staged)), m_target(std::move(target)), m_aside(std::move(aside)) {}

    bool apply() {
        if (QFileInfo::exists(m_target)) {
            if (!FileSteps::rename(m_target, m_aside))
                return false;
            m_movedAside = true;
        }
        if (!FileSteps::rename(m_staged, m_target)) {
            undo();
            return false;
        }
        m_placed = true;
        return true;
    }

    void undo() {
        if (m_placed && FileSteps::rename(m_target, m_staged))
            m_placed = false;
        if (m_movedAside && !m_placed && FileSteps::rename(m_aside, m_target))
            m_movedAside = false;
    }

private:
    QString m_staged;
    QString m_target;
    QString m_aside;
    bool m_movedAside = false;
    bool m_placed = false;
};

void inform(QWidget* parent, const QString& text) {
    Dialogs::instance().message(parent, text, QStringLiteral("提示"), MsgIcon::Information, MsgButtons::Ok,
                                MsgResult::Ok);
}

// Disconnects the project database and removes the temporary folder however the import ends.
struct ImportCleanup {
    QString folder;
    ~ImportCleanup() {
        DM->DisConnectExportDB();
        // What stays goes at the next start (a folder named by a date and time).
        std::ignore = FileSteps::removeTree(folder);
    }
};

} // namespace

QString importFolderName(const QDateTime& at) {
    return at.toString(QStringLiteral("yyyy年MM月dd日HH时mm分ss秒"));
}

int UnzipFile(const QString& archivePath, const QString& targetFolder) {
    return ZipArchive::extract(archivePath, targetFolder) ? 0 : -1;
}

void OpenExportQuery(const QString& sql) {
    DM->qryexport.close();
    DM->qryexport.open(sql);
}

int ImportPrjData(const QString& sPrjName, const QString& bidFolder, const QString& tenderFolder,
                  bool replaceExisting, const QString& workFolder, QString& sMsg) {
    sMsg.clear();
    try {
        // 1. The rows, read whole before anything is written.
        OpenExportQuery(QStringLiteral("select * from tPrjBaseInfo"));
        if (DM->qryexport.eof())
            return 0;
        TQuery& q = DM->qryexport;
        SqlStatements inserts;
        // Only the row whose name was checked is taken over.
        inserts.push_back(
            {QStringLiteral("insert into tPrjBaseInfo(PrjName,PrjType,PrjWay,PBBF,CreateTime,TypeIndex) "
                            "values (?,?,?,?,?,?)"),
             {sPrjName, q.asText(QStringLiteral("PrjType")), q.asText(QStringLiteral("PrjWay")),
              q.asText(QStringLiteral("PBBF")), q.asText(QStringLiteral("CreateTime")),
              q.asText(QStringLiteral("TypeIndex"))}});
        QList<ListedFile> files;
        for (const ImportedTable& t : importedTables()) {
            const QString table = QLatin1String(t.table);
            OpenExportQuery(QStringLiteral("select * from ") + table);
            const QString sql = insertStatement(table, QStringList{QStringLiteral("PrjName")} + t.columns);
            for (; !q.eof(); q.next()) {
                inserts.push_back({sql, rowValues(q, t.columns, t.numbers, {sPrjName})});
                if (table == QStringLiteral("tFile")) {
                    const QString fileName = q.asText(QStringLiteral("FileName"));
                    if (!isBareFileName(fileName)) {
                        sMsg = kImportFailed + QStringLiteral("[项目文件含有无效的文件名称]");
                        return -1;
                    }
                    if (!staysInProject(q.asText(QStringLiteral("FilePath")), sPrjName)) {
                        sMsg = kImportFailed + QStringLiteral("[项目文件含有无效的文件路径]");
                        return -1;
                    }
                    const qint64 side = q.asInteger(QStringLiteral("FileZTType"));
                    files.append({fileName, side});
                    // The row names the one file copied for it, whatever path it came with, so that
                    // no row can name another row's file.
                    if (side == FileSide::Tender || side == FileSide::Bid)
                        inserts.back().params[kFilePathParam] =
                            StoredFiles::storedPath(sPrjName, side, fileName);
                }
            }
        }
        DM->qryexport.close();

        // 2. The new folder, put together in the temporary folder. A folder left over without rows is
        //    reused: its files that the project file does not carry stay.
        const QString target = projectFolder(sPrjName);
        const QString staged = uniqueFolder(workFolder, QStringLiteral("~新项目"));
        const QString stagedBid = staged + QStringLiteral("/TBFile/File/");
        const QString stagedTender = staged + QStringLiteral("/ZBFile/File/");
        const bool targetInTheWay = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
        if (!FileSteps::makePath(stagedBid) || !FileSteps::makePath(stagedTender) ||
            (targetInTheWay && !QFileInfo(target).isDir()) ||
            !FileSteps::makePath(ProgramFolder::file(QStringLiteral("Project")))) {
            sMsg = kImportFailed;
            return -1;
        }
        for (const ListedFile& f : files) {
            if (f.kind != FileSide::Tender && f.kind != FileSide::Bid)
                continue;
            const bool tender = f.kind == FileSide::Tender;
            const QString from = (tender ? tenderFolder : bidFolder) + f.fileName;
            if (QFileInfo(from).isFile() &&
                !moveFileReplacing(from, (tender ? stagedTender : stagedBid) + f.fileName)) {
                sMsg = kImportFailed;
                return -1;
            }
        }
        if (targetInTheWay && !replaceExisting && !copyMissingFiles(target, staged)) {
            sMsg = kImportFailed;
            return -1;
        }

        // 3. The rows, all or nothing; an existing project's rows go in the same transaction, which
        //    is committed only once the folder stands in its place.
        if (!DM->baseDb()) {
            sMsg = kImportFailed;
            return -1;
        }
        DbTransaction transaction(*DM->baseDb());
        if (replaceExisting && !deleteProjectRows(sPrjName)) {
            sMsg = kImportFailed + QStringLiteral("[本地项目数据删除失败]");
            return -1;
        }
        for (const SqlStatement& s : inserts) {
            if (!DM->ExcSQL(s.sql, s.params)) {
                sMsg = kImportFailed;
                return -1;
            }
        }
        FolderSwap folder(staged, target, uniqueFolder(workFolder, QStringLiteral("~原项目")));
        if (!folder.apply()) {
            sMsg = kImportFailed;
            return -1;
        }
        try {
            transaction.commit();
        } catch (const std::exception&) {
            folder.undo();
            throw;
        }
    } catch (const DataReadError& e) {
        sMsg = e.cause() == DataReadError::Cause::OverLimit ? kProjectFileDamaged : kImportFailed;
        return -1;
    } catch (const std::exception&) {
        if (sMsg.isEmpty())
            sMsg = kImportFailed;
        return -1;
    }
    return 0;
}

bool importProjectFile(QWidget* parent, const QString& fileName) {
    Leftovers::removeAll();
    const QString tmp = ProgramFolder::path() + QLatin1Char('/') +
                        importFolderName(QDateTime::currentDateTime()) + QLatin1Char('/');
    std::ignore = FileSteps::makePath(tmp); // the unpack makes it when it is missing
    ImportCleanup cleanup{tmp};

    int unzipped = -1;
    {
        WaitCursor wait;
        unzipped = UnzipFile(fileName, tmp);
    }
    if (unzipped != 0) {
        inform(parent, QStringLiteral("导入文件失败[解压缩文件失败]"));
        return false;
    }
    const QString data = tmp + QStringLiteral("TBFile/Data/");
    const QString bid = tmp + QStringLiteral("TBFile/File/");
    const QString tender = tmp + QStringLiteral("ZBFile/File/");
    if (!QFileInfo::exists(data + QStringLiteral("STZBPack.db"))) {
        inform(parent, QStringLiteral("导入文件失败[未发现数据文件]"));
        return false;
    }
    if (DM->ConnectExportDB(data + QStringLiteral("STZBPack.db")) != 0) {
        inform(parent, QStringLiteral("导入文件失败[连接导入数据失败]"));
        return false;
    }
    try {
        OpenExportQuery(QStringLiteral("select PrjName from tPrjBaseInfo"));
    } catch (const DataReadError& e) {
        if (e.cause() == DataReadError::Cause::OverLimit) {
            inform(parent, kProjectFileDamaged);
            return false;
        }
        throw AppError(e.messageFor(QFileInfo(fileName).fileName()));
    }
    if (DM->qryexport.eof()) {
        inform(parent, QStringLiteral("导入文件失败[未发现投标项目]"));
        return false;
    }
    QString name = DM->qryexport.asText(QStringLiteral("PrjName"));
    if (!isValidProjectName(name)) {
        inform(parent, QStringLiteral("导入文件失败[项目名称无效]"));
        return false;
    }
    if (sameProjectName(name, sCurPrjName)) {
        inform(parent, QStringLiteral("导入文件失败[该项目已被打开，不允许导入]"));
        return false;
    }
    const ProjectLookup existing = lookUpProject(name);
    if (existing.result == ProjectLookup::Unreadable) { // an unread project may exist: nothing is imported
        inform(parent, existing.failure);
        return false;
    }
    const bool exists = existing.result == ProjectLookup::Taken;
    if (exists) // the project replaced keeps its name in the form it has
        name = existing.storedName;
    if (exists && Dialogs::instance().message(
                      parent, QStringLiteral("项目[") + name + QStringLiteral("]已经存在，是否要重新导入？"),
                      QStringLiteral("提示"), MsgIcon::Information, MsgButtons::YesNo,
                      MsgResult::Yes) != MsgResult::Yes)
        return false;

    QString msg;
    int imported = -1;
    {
        WaitCursor wait;
        imported = ImportPrjData(name, bid, tender, exists, tmp, msg);
    }
    if (imported != 0) {
        inform(parent, msg.isEmpty() ? kImportFailed : msg);
        return false;
    }
    inform(parent, QStringLiteral("导入文件成功"));
    return true;
}
