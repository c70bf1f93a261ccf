#include "workspace/bidfiles.h"

#include "platform/programfolder.h"

#include <QDir>
#include <QFileInfo>

namespace BidFiles {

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

QString resolveInBidFolder(const QString& project, const QString& stored) {
    const QString full = resolveStored(stored);
    if (full.isEmpty() || QFileInfo(full).absolutePath() != folderPath(project))
        return {};
    return full;
}

} // namespace BidFiles
