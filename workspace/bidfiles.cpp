#include "workspace/bidfiles.h"

#include "adapters/programfolder.h"
#include "adapters/programparts.h"
#include "store/projectname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace BidFiles {

namespace {
// The longest file name the file system takes, in bytes of its encoding.
constexpr qsizetype kLongestFileName = 255;
} // namespace

QString bidDocumentName() {
    return QStringLiteral("投标文件_标准.pdf");
}

QString storedPath(const QString& project, const QString& name) {
    return QStringLiteral("Project\\") + project + QStringLiteral("\\TBFile\\File\\") + name;
}

QString folderPath(const QString& project) {
    return QDir::cleanPath(ProgramFolder::file(storedPath(project, QString())));
}

bool isBareName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString resolveStored(const QString& stored) {
    return ProgramFolder::storedFile(stored);
}

NameProblem checkAttachmentName(const QString& name) {
    // A name of blanks alone would make a file and a row that show no name.
    if (name.trimmed().isEmpty())
        return NameProblem::Empty;
    if (!isBareName(name))
        return NameProblem::NotAFileName;
    if (!CheckPrjName(name))
        return NameProblem::ForbiddenCharacter;
    if (QFile::encodeName(name).size() > kLongestFileName)
        return NameProblem::TooLong;
    // Such a file would be taken for the program's own part and never reach the bid.
    if (isProgramPart(name))
        return NameProblem::ProgramPart;
    return NameProblem::None;
}

QString resolveInBidFolder(const QString& project, const QString& stored) {
    const QString prefix = storedPath(project, QString());
    if (stored.startsWith(prefix, Qt::CaseInsensitive)) {
        const QString name = stored.mid(prefix.size());
        return isBareName(name) ? folderPath(project) + QLatin1Char('/') + name : QString();
    }
    const QString full = resolveStored(stored);
    if (full.isEmpty() || QFileInfo(full).absolutePath() != folderPath(project))
        return {};
    return full;
}

QString resolveAttachment(const QString& project, const QString& stored) {
    const QString inBidFolder = resolveInBidFolder(project, stored);
    return inBidFolder.isEmpty() ? resolveStored(stored) : inBidFolder;
}

} // namespace BidFiles
