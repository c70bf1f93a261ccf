/*
 * Reports the bytes still writable under a folder: a reader set by a test answers when present,
 * otherwise the nearest existing folder's file system is asked, with -1 when that fails.
 */
#include "adapters/freespace.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <utility>

namespace FreeSpace {

namespace {

FreeSpace::Reader& reader() {
    static Reader current;
    return current;
}

qint64 onFileSystem(const QString& folder) {
    QFileInfo existing(QFileInfo(folder).absoluteFilePath());
    // Climbs one parent at a time until a folder exists or the root is reached.
    while (!existing.exists() && !existing.isRoot())
        existing = QFileInfo(existing.absolutePath());
    const QStorageInfo storage(existing.absoluteFilePath());
    if (!storage.isValid() || storage.bytesAvailable() < 0)
        return -1;
    return storage.bytesAvailable();
}

} // namespace

qint64 available(const QString& folder) {
    return reader() ? reader()(folder) : onFileSystem(folder);
}

Reader setReader(Reader replacement) {
    return std::exchange(reader(), std::move(replacement));
}

} // namespace FreeSpace
