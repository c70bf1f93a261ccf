/*
 * Resolves paths under the program folder. The folder defaults to the executable's folder, and the
 * name to the executable's file name, unless setPath or setExecutableName stored an override; an
 * empty override falls back to the default. file joins a relative path after turning backslashes
 * into '/' and dropping leading slashes. storedFile also refuses absolute, drive-letter or
 * escaping paths by checking that the cleaned result lies under the cleaned root.
 */
#include "adapters/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// Function-local statics, so each override is built on first use, whatever order other files'
// statics start in.
QString& folderOverride() {
    static QString value;
    return value;
}
QString& nameOverride() {
    static QString value;
    return value;
}
} // namespace

namespace ProgramFolder {

QString path() {
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::applicationDirPath();
}

void setPath(const QString& folder) {
    folderOverride() = folder;
}

QString executableName() {
    if (!nameOverride().isEmpty())
        return nameOverride();
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void setExecutableName(const QString& name) {
    nameOverride() = name;
}

QString file(const QString& relative) {
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return path() + QLatin1Char('/') + rel;
}

QString storedFile(const QString& stored) {
    QString relative = stored;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(QLatin1Char(':')))
        return {};
    const QString root = QDir::cleanPath(path());
    const QString full = QDir::cleanPath(root + QLatin1Char('/') + relative);
    // The root itself fails too: root "/p" and stored "a\..\..\x" give "/x"; stored "." gives
    // "/p", which lacks the trailing '/'.
    return full.startsWith(root + QLatin1Char('/')) ? full : QString();
}

QString storedForm(const QString& relative) {
    QString rel = relative;
    rel.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return rel;
}

} // namespace ProgramFolder
