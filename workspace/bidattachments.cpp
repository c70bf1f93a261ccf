#include "workspace/bidattachments.h"

#include "adapters/filecopy.h"
#include "store/datamodule.h"
#include "store/datareaderror.h"
#include "store/filechanges.h"
#include "store/filekinds.h"
#include "workspace/bidfiles.h"

#include <QFileInfo>

namespace BidAttachments {

namespace {

bool sameFile(const QString& a, const QString& b) {
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

bool namedByARow(const QString& file) {
    TQuery& rows = DM->qryrun;
    rows.open(QStringLiteral("select PrjName,FilePath from tFile"));
    for (; !rows.eof(); rows.next()) {
        const QString named = BidFiles::resolveAttachment(rows.asText(QStringLiteral("PrjName")),
                                                          rows.asText(QStringLiteral("FilePath")));
        if (!named.isEmpty() && sameFile(named, file))
            return true;
    }
    return false;
}

bool add(const QString& project, const QString& source, const QString& name, int kind,
         const QString& remark) {
    const QString folder = BidFiles::folderPath(project);
    const QString target = folder + QLatin1Char('/') + name;
    // A file of that name belongs to another row (or came from elsewhere): it is neither replaced
    // nor, when the row fails, removed.
    if (BidFiles::checkAttachmentName(name) != BidFiles::NameProblem::None || QFileInfo::exists(target) ||
        QFileInfo(target).isSymLink())
        return false;
    // The copy is made in the journal and put in place with its row, so that no half copy and no file
    // without its row ever lies in the bid folder.
    FileChanges changes;
    if (!changes.open())
        return false;
    const QString staged = changes.stagingPath(QStringLiteral("attachment"));
    return copyFileReplacing(source, staged) && changes.begin() && changes.makeFolders(folder) &&
           changes.place(staged, target) &&
           DM->ExcSQL(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath,"
                                     "FileBZ) values (?,?,?,?,?,?)"),
                      {project, FileSide::Bid, name, kind, BidFiles::storedPath(project, name), remark}) &&
           changes.commit();
}

bool remove(const QString& project, const QString& name, const QString& storedPath, const QString& kind) {
    FileChanges changes;
    if (!changes.begin()) {
        DM->WriteLog(QStringLiteral("文件删除失败：") + changes.error());
        return false;
    }
    if (!DM->ExcSQL(QStringLiteral("delete from tFile where PrjName=? and FileName=? and FileType=?"),
                    {project, name, SqlValue::number(kind)}))
        return false;
    const QString file = BidFiles::resolveInBidFolder(project, storedPath);
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        try {
            if (!namedByARow(file) && !changes.setAside(file)) {
                DM->WriteLog(QStringLiteral("无法删除“") + file + QStringLiteral("”"));
                return false;
            }
        } catch (const DataReadError& e) {
            DM->WriteLog(e.message());
            return false;
        }
    }
    if (!changes.commit()) {
        DM->WriteLog(QStringLiteral("文件删除失败：") + changes.error());
        return false;
    }
    return true;
}

} // namespace BidAttachments
