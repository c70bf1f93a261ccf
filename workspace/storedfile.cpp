/*
 * Maps a stored relative path to a full path inside the program folder, or returns empty when the
 * path would lead outside it.
 */
#include "workspace/storedfile.h"

#include "platform/programfolder.h"

#include <QDir>

QString storedFilePath(const QString& stored) {
    QString relative = stored;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(QLatin1Char(':')))
        return {};
    const QString root = QDir::cleanPath(ProgramFolder::path());
    const QString full = QDir::cleanPath(root + QLatin1Char('/') + relative);
    // The added slash rejects a sibling folder such as "rootx", and the root itself, which "."
    // cleans to.
    return full.startsWith(root + QLatin1Char('/')) ? full : QString();
}
