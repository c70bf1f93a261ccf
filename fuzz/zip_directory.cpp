// The central directory of a zip archive from outside (a tender package or a project file), read on
// its own before anything is unpacked: end records, zip64 records and entries in any state. Each
// entry handed over lies within the file, and reading ends.
#include "adapters/zipdirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <tuple>

namespace {

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

// A memory file system where there is one: each input is written to a file first.
QString workParent() {
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    return memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QTemporaryDir folder(workParent() + QStringLiteral("/velmorant-fuzz-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("in.zip"));
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        require(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    qint64 nameBytes = 0;
    QString error;
    const bool read = ZipDirectory::read(path, &error, [&](const ZipDirectory::Entry& entry) {
        nameBytes += entry.name.size();
        require(nameBytes <= qint64(size));
        return true;
    });
    require(read || !error.isEmpty());
    return 0;
}
