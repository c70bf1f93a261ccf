/*
 * Replaces a project's imported bid document. The caller copies the new file into a StagedDocument
 * beside the bid folder. replaceDocument then rewrites the tFile rows in a transaction, sets the
 * previous document aside, moves the staged file onto the fixed target name and commits.
 * FileSwap's destructor undoes the file moves unless keep was called after the commit, and
 * StagedDocument's destructor removes the staging file and the folders it created.
 */
#include "workspace/bidimport.h"

#include "adapters/filecopy.h"
#include "adapters/filesteps.h"
#include "store/datamodule.h"
#include "store/datareaderror.h"
#include "store/filekinds.h"
#include "store/storedfiles.h"
#include "workspace/bidattachments.h"
#include "workspace/bidfiles.h"
#include "workspace/savebatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <tuple>

namespace BidImport {

namespace {

bool sameFile(const QString& a, const QString& b) {
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

QString targetPath(const QString& project) {
    return BidFiles::folderPath(project) + QLatin1Char('/') + BidFiles::bidDocumentName();
}

// A file of the project's folder beside TBFile, outside the bid folder that is packed as a whole.
QString besideBidFolder(const QString& project, const QString& name) {
    // The bid folder's stored path ends in TBFile then File, so going up two levels reaches the
    // project's own folder.
    return QDir::cleanPath(BidFiles::folderPath(project) + QStringLiteral("/../..")) + QLatin1Char('/') +
           name;
}

bool recordRows(const QString& project, const QString& shownName) {
    // The four statements run in order and stop at the first failure. They delete the old
    // bid-document row, clear Location in both review tables, and insert a row naming the fixed
    // target file.
    return DM->ExcSQL(QStringLiteral("delete from tFile where PrjName=?  and FileType=? and FileZTType=?"),
                      {project, FileKind::BidDocument, FileSide::Bid}) &&
           DM->ExcSQL(QStringLiteral("update tPassReview set Location='' where PrjName=?"), {project}) &&
           DM->ExcSQL(QStringLiteral("update tScoringReview set Location='' where PrjName=?"), {project}) &&
           DM->ExcSQL(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath) "
                                     "values (?,?,?,?,?)"),
                      {project, FileSide::Bid, shownName, FileKind::BidDocument,
                       BidFiles::storedPath(project, BidFiles::bidDocumentName())});
}

// The previous document set aside while the staged one takes its place: put back unless kept.
class FileSwap {
public:
    FileSwap(const QString& project, const std::optional<QString>& previous)
        : m_previous(previous ? BidFiles::resolveInBidFolder(project, *previous) : QString()),
          m_aside(besideBidFolder(project, QStringLiteral("替换前的投标文件.pdf"))),
          m_target(targetPath(project)) {}
    // This runs on every exit from replaceDocument, including early returns, so a failed move or
    // commit puts the files back.
    ~FileSwap() {
        if (m_kept)
            std::ignore = FileSteps::removeFile(m_aside); // kept: the rows name it no more
        else
            putBack();
    }
    FileSwap(const FileSwap&) = delete;
    FileSwap& operator=(const FileSwap&) = delete;

    // A previous file under another name than the target stays when a row left names it.
    bool apply(const QString& staged) {
        // The row just inserted names the target, so a previous file that is the target itself
        // would always look named. sameFile lets that file be set aside anyway.
        if (!m_previous.isEmpty() && QFileInfo(m_previous).isFile() &&
            (sameFile(m_previous, m_target) || !BidAttachments::namedByARow(m_previous))) {
            std::ignore = FileSteps::removeFile(m_aside); // the rename replaces what stays
            if (!FileSteps::rename(m_previous, m_aside))
                return false;
            m_setAside = true;
        }
        // m_placed tells putBack whether it must remove the target before renaming the previous
        // file back.
        m_placed = moveFileReplacing(staged, m_target);
        return m_placed;
    }
    void keep() { m_kept = true; }

private:
    void putBack() {
        if (m_placed)
            std::ignore = FileSteps::removeFile(m_target); // the rename back replaces it
        if (m_setAside && !FileSteps::rename(m_aside, m_previous))
            DM->WriteLog(QStringLiteral("无法将“") + m_aside + QStringLiteral("”改回“") + m_previous +
                         QStringLiteral("”"));
    }

    const QString m_previous;
    const QString m_aside;
    const QString m_target;
    bool m_setAside = false;
    bool m_placed = false;
    bool m_kept = false;
};

} // namespace

bool isWordDocument(const QString& path) {
    // The extension runs from the last dot. Report.DOCX gives .DOCX and matches, while a.docx.pdf
    // gives .pdf and does not.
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

// The missing folders are listed in the initialiser before makePath creates them, so the
// destructor removes only those. A staging file left from an earlier run is deleted here.
StagedDocument::StagedDocument(const QString& project)
    : m_path(besideBidFolder(project, QStringLiteral("导入中的投标文件.pdf"))),
      m_madeFolders(BidFiles::missingFolders(BidFiles::folderPath(project))) {
    // A missing folder or a file in the way fails the copy into it.
    std::ignore = FileSteps::makePath(BidFiles::folderPath(project));
    std::ignore = FileSteps::removeFile(m_path);
}

StagedDocument::~StagedDocument() {
    // rmdir removes a folder only when it is empty, so a folder that now holds the placed document
    // stays.
    std::ignore = FileSteps::removeFile(m_path); // best effort: no row names it
    for (const QString& folder : m_madeFolders)
        QDir().rmdir(folder);
}

bool StagedDocument::copyFrom(const QString& source) const {
    return copyFileReplacing(source, m_path);
}

bool replaceDocument(const QString& project, const StagedDocument& staged,
                     const std::optional<QString>& previous, const QString& shownName) {
    SaveBatch transaction(DM->baseDb());
    if (transaction.failed()) {
        DM->WriteLog(QStringLiteral("投标文件导入失败：") + transaction.error());
        return false;
    }
    // A failed statement is logged with its text; leaving here rolls back what ran before it.
    if (!recordRows(project, shownName))
        return false;
    // The swap is declared after the transaction, so it is destroyed first and the files are put
    // back before the transaction object goes.
    FileSwap swap(project, previous);
    bool applied = false;
    try {
        // apply may read tFile through namedByARow, which raises DataReadError. That error is
        // logged and counts as a failed apply.
        applied = swap.apply(staged.path());
    } catch (const DataReadError& e) {
        DM->WriteLog(e.message());
    }
    if (!applied) {
        DM->WriteLog(QStringLiteral("无法将“") + staged.path() + QStringLiteral("”放到“") +
                     targetPath(project) + QStringLiteral("”"));
        return false;
    }
    if (!transaction.commit()) {
        DM->WriteLog(QStringLiteral("投标文件导入失败：") + transaction.error());
        return false;
    }
    // keep is called only after a successful commit. The FileSwap destructor then deletes the
    // set-aside previous file instead of restoring it.
    swap.keep();
    return true;
}

} // namespace BidImport
