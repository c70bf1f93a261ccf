#include "workspace/bidimport.h"

#include "adapters/filecopy.h"
#include "store/datamodule.h"
#include "store/filekinds.h"
#include "store/storedfiles.h"
#include "workspace/bidfiles.h"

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

StagedDocument::StagedDocument(const QString& project)
    : m_path(QDir::cleanPath(BidFiles::folderPath(project) + QStringLiteral("/../..")) +
             QStringLiteral("/导入中的投标文件.pdf")) {
    QDir().mkpath(BidFiles::folderPath(project));
    QFile::remove(m_path);
}

StagedDocument::~StagedDocument() {
    QFile::remove(m_path);
}

bool StagedDocument::copyFrom(const QString& source) const {
    return copyFileReplacing(source, m_path);
}

bool putInPlace(const QString& project, const StagedDocument& staged,
                const std::optional<QString>& previous) {
    const QString target = targetPath(project);
    const QString oldFile = previous ? BidFiles::resolveInBidFolder(project, *previous) : QString();
    if (!oldFile.isEmpty() && !sameFile(oldFile, target))
        QFile::remove(oldFile);
    return moveFileReplacing(staged.path(), target);
}

void recordImport(const QString& project, const QString& shownName) {
    std::ignore =
        DM->ExcSQL(QStringLiteral("delete from tFile where PrjName=?  and FileType=? and FileZTType=?"),
                   {project, FileKind::BidDocument, FileSide::Bid});
    std::ignore = DM->ExcSQL(QStringLiteral("update tPassReview set Location='' where PrjName=?"), {project});
    std::ignore =
        DM->ExcSQL(QStringLiteral("update tScoringReview set Location='' where PrjName=?"), {project});
    std::ignore =
        DM->ExcSQL(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath) values "
                                  "(?,?,?,?,?)"),
                   {project, FileSide::Bid, shownName, FileKind::BidDocument,
                    BidFiles::storedPath(project, BidFiles::bidDocumentName())});
}

} // namespace BidImport
