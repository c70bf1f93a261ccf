/*
 * Reads a zip archive's central directory straight from the file and hands each entry, in stored
 * order, to a visitor. findDirectory finds the end record in the file's tail and, when a zip64
 * locator sits just before it, uses the zip64 end record instead. It then derives where the
 * directory starts from where it ends and its stated size. read walks that many entries, filling
 * 64-bit sizes from the zip64 extra field where the 32-bit fields hold the 0xFFFFFFFF marker. Any
 * inconsistency fails with a damaged-archive reason.
 */
#include "adapters/zipdirectory.h"

#include <QFile>

namespace ZipDirectory {

namespace {

constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kZip64EndSignature = 0x06064b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr quint32 kEntrySignature = 0x02014b50;
// Fixed sizes of each record before its variable-length parts.
constexpr qint64 kEndRecord = 22;
constexpr qint64 kZip64Locator = 20;
constexpr qint64 kZip64EndRecord = 56;
constexpr qint64 kEntryHeader = 46;

// Builds the value from the last byte down: bytes 0x34 0x12 with bytes = 2 give 0x1234. The caller
// must keep at + bytes within `in`.
quint64 le(const QByteArray& in, qsizetype at, int bytes) {
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(in.at(at + i));
    return v;
}

bool fail(QString* error, const QString& text) {
    if (error)
        *error = QStringLiteral("压缩文件已损坏：") + text;
    return false;
}

// Where the directory starts and how many entries it has, from the end records.
struct Extent {
    qint64 start = 0;
    quint64 size = 0;
    quint64 count = 0;
};

bool findDirectory(QFile& file, Extent& extent, QString* error) {
    const qint64 fileSize = file.size();
    // The tail holds the end record plus the longest possible comment (0xFFFF bytes). A file
    // shorter than 22 bytes starts `at` below zero, so the search fails.
    const qint64 tail = qMin<qint64>(fileSize, kEndRecord + 0xFFFF);
    if (!file.seek(fileSize - tail))
        return fail(error, QStringLiteral("无法读取"));
    const QByteArray end = file.read(tail);
    qsizetype at = end.size() - kEndRecord;
    // Scans backward, so the last signature wins. A signature whose comment length would run past
    // the file's end is passed over as comment data.
    for (; at >= 0; --at)
        if (le(end, at, 4) == kEndSignature && at + kEndRecord + qsizetype(le(end, at + 20, 2)) <= end.size())
            break;
    if (at < 0)
        return fail(error, QStringLiteral("未找到中央目录"));
    const qint64 endPos = fileSize - tail + at;
    extent.count = le(end, at + 10, 2);
    extent.size = le(end, at + 12, 4);
    qint64 directoryEnd = endPos;

    // A zip64 locator needs room for itself and the zip64 end record before the end record.
    if (endPos >= kZip64Locator + kZip64EndRecord) {
        file.seek(endPos - kZip64Locator);
        const QByteArray locator = file.read(kZip64Locator);
        if (locator.size() == kZip64Locator && le(locator, 0, 4) == kZip64LocatorSignature) {
            // Data put before the archive shifts every offset: the record just before the locator
            // is taken when it is one.
            qint64 recordPos = endPos - kZip64Locator - kZip64EndRecord;
            file.seek(recordPos);
            QByteArray record = file.read(kZip64EndRecord);
            if (record.size() != kZip64EndRecord || le(record, 0, 4) != kZip64EndSignature) {
                recordPos = qint64(le(locator, 8, 8));
                if (recordPos < 0 || recordPos > endPos || !file.seek(recordPos))
                    return fail(error, QStringLiteral("zip64 目录记录无效"));
                record = file.read(kZip64EndRecord);
                if (record.size() != kZip64EndRecord || le(record, 0, 4) != kZip64EndSignature)
                    return fail(error, QStringLiteral("zip64 目录记录无效"));
            }
            extent.count = le(record, 32, 8);
            extent.size = le(record, 40, 8);
            directoryEnd = recordPos;
        }
    }
    // Checked against the directory's end, so the subtraction below cannot go negative.
    if (extent.size > quint64(directoryEnd))
        return fail(error, QStringLiteral("中央目录大小无效"));
    // The start is taken as end minus size, not from the stored offset, so bytes put before the
    // archive do not shift it. For example, a 460-byte directory ending at 10000 starts at 9540.
    extent.start = directoryEnd - qint64(extent.size);
    return true;
}

// Takes the 64-bit values of the zip64 extra field for the fields that hold their marker.
bool applyZip64(const QByteArray& extra, quint32 packed32, quint32 size32, Entry& entry) {
    for (qsizetype p = 0; p + 4 <= extra.size();) {
        const quint64 id = le(extra, p, 2);
        const qsizetype length = qsizetype(le(extra, p + 2, 2));
        if (p + 4 + length > extra.size())
            return false;
        if (id == 0x0001) {
            qsizetype at = p + 4;
            const auto take = [&](quint64& field) {
                if (at + 8 > p + 4 + length)
                    return false;
                field = le(extra, at, 8);
                at += 8;
                return true;
            };
            // Values appear in this order, and only for fields that carry the marker. A marked
            // packed size alone takes the first slot.
            if (size32 == 0xFFFFFFFFu && !take(entry.size))
                return false;
            if (packed32 == 0xFFFFFFFFu && !take(entry.packedSize))
                return false;
            return true;
        }
        p += 4 + length;
    }
    // With no zip64 field found, the entry is only valid if neither field is marked.
    return packed32 != 0xFFFFFFFFu && size32 != 0xFFFFFFFFu;
}

} // namespace

quint32 Entry::unixKind() const {
    // A high byte of 3 in madeBy means a Unix host, whose mode sits in the upper 16 bits of the
    // external attributes. The mask keeps the type bits, so 0100644 gives 0100000. Other hosts
    // give 0.
    return (madeBy >> 8) == 3 ? (externalAttributes >> 16) & 0170000 : 0;
}

bool read(const QString& archivePath, QString* error, const std::function<bool(const Entry&)>& visit) {
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开压缩文件：") + archivePath;
        return false;
    }
    Extent extent;
    if (!findDirectory(file, extent, error))
        return false;
    if (!file.seek(extent.start))
        return fail(error, QStringLiteral("无法读取"));
    // Counts down the directory's stated size, so entries that claim more bytes than it holds are
    // refused.
    qint64 left = qint64(extent.size);
    for (quint64 i = 0; i < extent.count; ++i) {
        const QByteArray header = file.read(kEntryHeader);
        if (header.size() != kEntryHeader || left < kEntryHeader || le(header, 0, 4) != kEntrySignature)
            return fail(error, QStringLiteral("中央目录条目无效"));
        const qint64 nameLength = qint64(le(header, 28, 2));
        const qint64 extraLength = qint64(le(header, 30, 2));
        const qint64 commentLength = qint64(le(header, 32, 2));
        left -= kEntryHeader + nameLength + extraLength + commentLength;
        if (left < 0)
            return fail(error, QStringLiteral("中央目录条目无效"));
        Entry entry;
        entry.madeBy = quint16(le(header, 4, 2));
        entry.flags = quint16(le(header, 8, 2));
        entry.method = quint16(le(header, 10, 2));
        const auto packed32 = quint32(le(header, 20, 4));
        const auto size32 = quint32(le(header, 24, 4));
        entry.packedSize = packed32;
        entry.size = size32;
        entry.externalAttributes = quint32(le(header, 38, 4));
        entry.name = file.read(nameLength);
        const QByteArray extra = file.read(extraLength);
        if (entry.name.size() != nameLength || extra.size() != extraLength ||
            file.skip(commentLength) != commentLength)
            return fail(error, QStringLiteral("中央目录条目无效"));
        if ((packed32 == 0xFFFFFFFFu || size32 == 0xFFFFFFFFu) && !applyZip64(extra, packed32, size32, entry))
            return fail(error, QStringLiteral("zip64 扩展字段无效"));
        // A visitor returning false ends the walk with false, leaving `error` as the visitor set
        // it.
        if (!visit(entry))
            return false;
    }
    return true;
}

} // namespace ZipDirectory
