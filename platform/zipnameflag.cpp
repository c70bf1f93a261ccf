/*
 * Sets the UTF-8 name flag on a finished zip archive in place. It reads the last 22 + 65535 bytes
 * to find the end record, follows the zip64 locator when a count, size or offset there is
 * saturated, and reads the whole central directory into memory. Each entry lacking the flag gets
 * it in that copy, and the two flag bytes of its local header are rewritten in the file. The
 * patched central directory is then written back over the original at the same offset.
 */
#include "platform/zipnameflag.h"

#include <QByteArray>
#include <QFile>

namespace ZipArchive {

namespace {

constexpr quint16 kUtf8Flag = 0x0800;

// Little-endian: bytes 0x00, 0x08 give 0x0800.
quint16 get16(const QByteArray& b, qsizetype at) {
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}
quint32 get32(const QByteArray& b, qsizetype at) {
    return quint32(get16(b, at)) | (quint32(get16(b, at + 2)) << 16);
}
quint64 get64(const QByteArray& b, qsizetype at) {
    return quint64(get32(b, at)) | (quint64(get32(b, at + 4)) << 32);
}

void put16(QByteArray& b, qsizetype at, quint16 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// A failed seek gives empty data, which the callers' size checks reject.
QByteArray readAt(QFile& f, quint64 offset, qint64 size) {
    if (!f.seek(qint64(offset)))
        return {};
    return f.read(size);
}

// The local header offset of a central-directory entry, from its zip64 extra field when needed.
bool localOffset(const QByteArray& cd, qsizetype p, quint64* offset) {
    *offset = get32(cd, p + 42);
    // Any other value is the offset itself; the saturated value means it sits in the zip64 extra
    // field.
    if (*offset != 0xFFFFFFFFu)
        return true;
    const quint16 nameLength = get16(cd, p + 28);
    const quint16 extraLength = get16(cd, p + 30);
    qsizetype e = p + 46 + nameLength;
    const qsizetype end = e + extraLength;
    while (e + 4 <= end) {
        const quint16 id = get16(cd, e);
        const quint16 size = get16(cd, e + 2);
        // The zip64 field holds only the saturated values, in order: uncompressed size, compressed
        // size, then the offset, so each saturated size moves the offset 8 bytes on.
        if (id == 0x0001) {
            qsizetype field = e + 4;
            if (get32(cd, p + 24) == 0xFFFFFFFFu)
                field += 8;
            if (get32(cd, p + 20) == 0xFFFFFFFFu)
                field += 8;
            // An offset reaching past this extra field fails the entry instead of reading the next
            // field's bytes.
            if (field + 8 > e + 4 + size)
                return false;
            *offset = get64(cd, field);
            return true;
        }
        e += 4 + size;
    }
    return false;
}

} // namespace

bool markAllNamesUtf8(const QString& archivePath) {
    QFile f(archivePath);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const qint64 size = f.size();
    // The end record is 22 bytes plus at most 65535 bytes of comment, so it lies within this tail;
    // a smaller file is read whole.
    const qint64 tailSize = qMin<qint64>(size, 22 + 65535);
    const QByteArray tail = readAt(f, quint64(size - tailSize), tailSize);
    // The last match is taken, since comment bytes might contain the same signature earlier.
    const qsizetype at = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (at < 0 || at + 22 > tail.size())
        return false;
    quint64 count = get16(tail, at + 10);
    quint64 cdSize = get32(tail, at + 12);
    quint64 cdOffset = get32(tail, at + 16);
    if (count == 0xFFFF || cdSize == 0xFFFFFFFFu || cdOffset == 0xFFFFFFFFu) {
        // The zip64 locator must sit exactly 20 bytes before the end record.
        if (at < 20 || get32(tail, at - 20) != 0x07064b50)
            return false;
        const QByteArray record = readAt(f, get64(tail, at - 20 + 8), 56);
        if (record.size() < 56 || get32(record, 0) != 0x06064b50)
            return false;
        count = get64(record, 32);
        cdSize = get64(record, 40);
        cdOffset = get64(record, 48);
    }
    QByteArray cd = readAt(f, cdOffset, qint64(cdSize));
    if (quint64(cd.size()) != cdSize)
        return false;
    qsizetype p = 0;
    for (quint64 i = 0; i < count; ++i) {
        // A central directory shorter than its count, or an entry without its signature, stops the
        // patch with false.
        if (p + 46 > cd.size() || get32(cd, p) != 0x02014b50)
            return false;
        const quint16 flags = get16(cd, p + 8);
        // Entries that already carry the flag are left untouched, as is their local header.
        if (!(flags & kUtf8Flag)) {
            put16(cd, p + 8, flags | kUtf8Flag);
            quint64 local = 0;
            if (!localOffset(cd, p, &local))
                return false;
            QByteArray header = readAt(f, local, 8);
            if (header.size() < 8 || get32(header, 0) != 0x04034b50)
                return false;
            put16(header, 6, get16(header, 6) | kUtf8Flag);
            // Only the flag word is rewritten; the rest of the local header and the data are not.
            if (!f.seek(qint64(local) + 6) || f.write(header.constData() + 6, 2) != 2)
                return false;
        }
        // An entry spans 46 fixed bytes plus its name, extra field and comment lengths.
        p += 46 + get16(cd, p + 28) + get16(cd, p + 30) + get16(cd, p + 32);
    }
    // The whole central directory is written back, even when no flag changed.
    return f.seek(qint64(cdOffset)) && f.write(cd) == cd.size();
}

} // namespace ZipArchive
