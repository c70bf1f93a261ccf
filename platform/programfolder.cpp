/*
 * Answers the program's folder and executable name from overrides kept in function-local statics,
 * falling back to the running application when an override is empty; file() joins a relative path
 * onto that folder and storedForm() writes it with backslashes.
 */
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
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
    // Backslashes become slashes and leading slashes are dropped, so "\data\a.txt" becomes path()
    // + "/data/a.txt".
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return path() + QLatin1Char('/') + rel;
}

QString storedForm(const QString& relative) {
    QString rel = relative;
    rel.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return rel;
}

} // namespace ProgramFolder
