#include "workspace/bidimport.h"

#include "adapters/filecopy.h"
#include "store/datamodule.h"
#include "store/datareaderror.h"
#include "store/filekinds.h"
#include "store/storedfiles.h"
#include "workspace/bidattachments.h"
#include "workspace/bidfiles.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace BidImport {

namespace {

bool sameFile(const QString& a, const QString& b) {
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

QString targetPath(const QString& project) {
    return BidFiles::folderPath(project) + QLatin1Char('/') + BidFiles::bidDocumentName();
}

bool recordRows(const QString& project, const QString& shownName) {
    return DM->ExcSQL(QStringLiteral("delete from tFile where PrjName=?  and FileType=? and FileZTType=?"),
                      {project, FileKind::BidDocument, FileSide::Bid}) &&
           DM->ExcSQL(QStringLiteral("update tPassReview set Location='' where PrjName=?"), {project}) &&
           DM->ExcSQL(QStringLiteral("update tScoringReview set Location='' where PrjName=?"), {project}) &&
           DM->ExcSQL(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath) "
                                     "values (?,?,?,?,?)"),
                      {project, FileSide::Bid, shownName, FileKind::BidDocument,
                       BidFiles::storedPath(project, BidFiles::bidDocumentName())});
}

// The previous file makes way: a file of the bid folder under another name than the target stays
// when a row left names it.
bool previousMakesWay(const QString& previous, const QString& target) {
    return !previous.isEmpty() && QFileInfo(previous).isFile() &&
           (sameFile(previous, target) || !BidAttachments::namedByARow(previous));
}

} // namespace

bool isWordDocument(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : path.mid(dot);
    return extension.compare(QLatin1String(".doc"), Qt::CaseInsensitive) == 0 ||
           extension.compare(QLatin1String(".docx"), Qt::CaseInsensitive) == 0;
}

std::optional<QString> importedDocument(const QString& project) {
    const std::optional<StoredFileRow> row = StoredFiles::bidDocument(*DM, project);
    if (!row)
        return std::nullopt;
    return row->filePath;
}

StagedDocument::StagedDocument(const QString&) {
    if (m_changes.open())
        m_path = m_changes.stagingPath(QStringLiteral("document.pdf"));
}

bool StagedDocument::copyFrom(const QString& source) const {
    return !m_path.isEmpty() && copyFileReplacing(source, m_path);
}

bool replaceDocument(const QString& project, const StagedDocument& staged,
                     const std::optional<QString>& previous, const QString& shownName) {
    FileChanges& changes = staged.changes();
    // The window reloads the document right after: a failure is undone before it returns.
    auto undo = qScopeGuard([&changes] { changes.abandon(); });
    if (!changes.begin()) {
        DM->WriteLog(QStringLiteral("投标文件导入失败：") + changes.error());
        return false;
    }
    // A failed statement or step is logged; leaving here undoes what ran before it.
    if (!recordRows(project, shownName))
        return false;
    const QString previousFile = previous ? BidFiles::resolveInBidFolder(project, *previous) : QString();
    const QString target = targetPath(project);
    try {
        if (previousMakesWay(previousFile, target) && !changes.setAside(previousFile))
            return false;
    } catch (const DataReadError& e) {
        DM->WriteLog(e.message());
        return false;
    }
    // A file else standing at the fixed name is replaced, a folder is not.
    if (!changes.makeFolders(BidFiles::folderPath(project)) ||
        (!QFileInfo(target).isDir() && !changes.setAside(target)) || !changes.place(staged.path(), target)) {
        DM->WriteLog(changes.error());
        return false;
    }
    if (!changes.commit()) {
        DM->WriteLog(QStringLiteral("投标文件导入失败：") + changes.error());
        return false;
    }
    undo.dismiss();
    return true;
}

} // namespace BidImport
