#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The central directory of a zip archive, read on its own (libarchive does not hand out what a
// member's headers say of its packed size or of its kind). Zip64 records are followed.
namespace ZipDirectory {

struct Entry {
    QByteArray name; // as stored
    quint16 madeBy = 0;
    quint16 flags = 0;
    quint16 method = 0;
    quint64 packedSize = 0;
    quint64 size = 0;
    quint32 externalAttributes = 0;

    // The file kind bits of the Unix mode (S_IFMT), or 0 when the archive was not made on Unix.
    quint32 unixKind() const;
};

// Visits every entry of the directory in order until visit returns false (then false, with its
// error set). False with the reason in `error` when the file is no zip archive or its directory is
// damaged.
bool read(const QString& archivePath, QString* error, const std::function<bool(const Entry&)>& visit);

} // namespace ZipDirectory
