/*
 * Adds and removes bid attachments so that the bid folder and the tFile rows stay in step. Adding
 * copies the file first and writes the row only afterwards; when a step fails, it undoes the copy
 * and removes the folders it created. Removing deletes the rows inside a transaction and sets the
 * file aside only when no remaining row names it. After the commit it deletes that file, or
 * renames it back when the commit fails. namedByARow reopens the data module's shared qryrun
 * query, so any earlier result on that query is replaced.
 */
#include "workspace/bidattachments.h"

#include "adapters/filecopy.h"
#include "adapters/filesteps.h"
#include "store/datamodule.h"
#include "store/datareaderror.h"
#include "store/filekinds.h"
#include "workspace/bidfiles.h"
#include "workspace/savebatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <tuple>

namespace BidAttachments {

namespace {

bool sameFile(const QString& a, const QString& b) {
    // canonicalFilePath is empty for a file that does not exist, so a missing file never counts as
    // the same as anything.
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

bool namedByARow(const QString& file) {
    TQuery& rows = DM->qryrun;
    rows.open(QStringLiteral("select PrjName,FilePath from tFile"));
    // Rows of all projects are scanned, and the first row whose stored path resolves to the same
    // file ends the search.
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
    // The folders made for the file go again with it.
    const QStringList made = BidFiles::missingFolders(folder);
    const bool stored = FileSteps::makePath(folder) && copyFileReplacing(source, target);
    const bool listed =
        stored &&
        DM->ExcSQL(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath,"
                                  "FileBZ) values (?,?,?,?,?,?)"),
                   {project, FileSide::Bid, name, kind, BidFiles::storedPath(project, name), remark});
    if (listed)
        return true;
    if (stored)
        std::ignore = FileSteps::removeFile(target); // the failure is what is reported
    // QDir::rmdir removes only an empty directory, so a made folder that meanwhile holds other
    // files stays.
    for (const QString& dir : made)
        QDir().rmdir(dir);
    return false;
}

bool remove(const QString& project, const QString& name, const QString& storedPath, const QString& kind) {
    SaveBatch transaction(DM->baseDb());
    if (transaction.failed()) {
        DM->WriteLog(QStringLiteral("文件删除失败：") + transaction.error());
        return false;
    }
    if (!DM->ExcSQL(QStringLiteral("delete from tFile where PrjName=? and FileName=? and FileType=?"),
                    {project, name, SqlValue::number(kind)}))
        return false;
    // This is empty when the stored path leads outside the project's bid folder; then only the
    // rows are removed and true is still returned.
    const QString file = BidFiles::resolveInBidFolder(project, storedPath);
    // The set-aside name lies in the project folder two levels above the bid folder, so it is
    // outside the folder that is packed.
    const QString aside = QDir::cleanPath(BidFiles::folderPath(project) + QStringLiteral("/../..")) +
                          QStringLiteral("/删除中的附件");
    bool setAside = false;
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        try {
            // This is checked after the delete, so the rows just deleted do not count as naming
            // the file.
            if (!namedByARow(file)) {
                std::ignore = FileSteps::removeFile(aside); // the rename replaces what stays
                if (!FileSteps::rename(file, aside)) {
                    DM->WriteLog(QStringLiteral("无法删除“") + file + QStringLiteral("”"));
                    return false;
                }
                setAside = true;
            }
        } catch (const DataReadError& e) {
            DM->WriteLog(e.message());
            return false;
        }
    }
    if (!transaction.commit()) {
        DM->WriteLog(QStringLiteral("文件删除失败：") + transaction.error());
        if (setAside && !FileSteps::rename(aside, file))
            DM->WriteLog(QStringLiteral("无法将“") + aside + QStringLiteral("”改回“") + file +
                         QStringLiteral("”"));
        return false;
    }
    if (setAside)
        std::ignore = FileSteps::removeFile(aside); // the delete is committed: the rows name it no more
    return true;
}

} // namespace BidAttachments
