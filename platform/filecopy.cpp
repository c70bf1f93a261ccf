/*
 * Replaces a file by copying into a hidden sibling and renaming that over the target; a move tries
 * a plain rename first.
 */
#include "platform/filecopy.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {
bool renameOver(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}
} // namespace

bool copyFileReplacing(const QString& source, const QString& target) {
    const QFileInfo info(target);
    // Target /d/x.zip gives /d/.x.zip.part, in the target's own folder, so the final rename stays
    // within one file system.
    const QString part =
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
    // QFile::copy refuses an existing destination, so a leftover part is removed first.
    QFile::remove(part);
    // QFile::copy streams the data (or clones it where the file system can).
    if (!QFile::copy(source, part))
        return false;
    if (!renameOver(part, target)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

bool moveFileReplacing(const QString& source, const QString& target) {
    if (renameOver(source, target))
        return true;
    return copyFileReplacing(source, target) && QFile::remove(source);
}
