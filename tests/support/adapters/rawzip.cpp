/*
 * Builds zip archives byte by byte and reads back their central directory. write and
 * writeTwoDirectories share one path. appendMembers emits each local header followed by its data
 * and returns the offset where each header starts. centralDirectory turns those offsets into
 * central entries, and appendDirectory appends the directory and its end record. save then writes
 * the whole buffer at once. Every header takes its time from one timestamp taken per call, and its
 * CRC from the member's own value or, when that is unset, from crc32 over the data.
 */
#include "tests/support/adapters/rawzip.h"

#include <QDateTime>
#include <QFile>
#include <array>
#include <stdexcept>
#include <zlib.h>

namespace RawZip {

namespace {

// Table-driven CRC-32 with the reflected zip polynomial: the register starts at all ones and is
// inverted at the end, so empty data gives 0. The table is built once, on the first call.
quint32 crc32(const QByteArray& data) {
    // Entry i is byte i run through eight shift-and-xor steps, so the loop below handles a whole
    // byte per lookup.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data)
        crc = table[(crc ^ static_cast<quint8>(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Little-endian, as zip stores every number: 0x1234 becomes the bytes 0x34, 0x12.
void put16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

// Low half first, so 0x04034b50 is written as 50 4b 03 04.
void put32(QByteArray& out, quint32 v) {
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

// No bounds check: the caller must ensure that at + 1 lies inside `in`.
quint16 get16(const QByteArray& in, qsizetype at) {
    return quint16(quint8(in[at]) | (quint8(in[at + 1]) << 8));
}

// Reads four bytes from `at`; the caller must ensure they all lie inside `in`.
quint32 get32(const QByteArray& in, qsizetype at) {
    return quint32(get16(in, at)) | (quint32(get16(in, at + 2)) << 16);
}

} // namespace

// Packs the year offset from 1980 into bits 9–15, the month into bits 5–8 and the day into bits
// 0–4.
quint16 dosDate(const QDateTime& local) {
    const QDate d = local.date();
    return quint16(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
}

// Example: 13:45:31 gives (13 << 11) | (45 << 5) | 15 = 28079; an odd second rounds down to the
// even one before it.
quint16 dosTime(const QDateTime& local) {
    const QTime t = local.time();
    return quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
}

// Compresses a single 1 MiB chunk and repeats its output, so memory holds one chunk and its
// compressed copy rather than `size` bytes.
Member deflatedZeros(const QByteArray& name, qint64 size) {
    constexpr qint64 kChunk = 1 << 20;
    // Example: 3 MiB gives three chunks; 1.5 MiB, zero or a negative size throws.
    if (size <= 0 || size % kChunk != 0)
        throw std::invalid_argument("size must be a multiple of 1 MiB");
    // One chunk deflated from a fresh stream and ended with a full flush refers to nothing before
    // it, so copies of it follow each other; an empty final block ends the stream.
    const QByteArray zeros(kChunk, '\0');
    z_stream z{};
    // Level 9 with windowBits -15 makes a raw deflate stream with no zlib header or trailer, as
    // method 8 in a zip expects.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // Extra room beyond deflateBound, so that one call can consume the whole chunk and its flush.
    QByteArray chunk(int(deflateBound(&z, kChunk)) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    z.avail_in = uInt(kChunk);
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = uInt(chunk.size());
    const int flushed = deflate(&z, Z_FULL_FLUSH);
    // Keeps only the bytes deflate produced.
    chunk.truncate(chunk.size() - qsizetype(z.avail_out));
    deflateEnd(&z);
    // Anything other than Z_OK, or input left unconsumed, means the chunk did not fit into one
    // self-contained piece.
    if (flushed != Z_OK || z.avail_in != 0)
        throw std::runtime_error("deflate");

    Member m;
    m.name = name;
    // Method 8 is deflate, while m.size carries the unpacked size, so the headers give `size`
    // while data.size() gives the compressed length.
    m.method = 8;
    m.size = size;
    // zlib's ::crc32, not the local crc32 above; it is fed chunk by chunk, which gives the CRC of
    // all `size` zeros without holding them.
    uLong crc = ::crc32(0L, Z_NULL, 0);
    // One copy of the chunk per MiB plus the two closing bytes, so the appends below never
    // reallocate.
    m.data.reserve(chunk.size() * (size / kChunk) + 2);
    for (qint64 i = 0; i < size / kChunk; ++i) {
        m.data.append(chunk);
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(kChunk));
    }
    m.data.append("\x03\x00", 2);
    m.crc = quint32(crc);
    return m;
}

namespace {

// The members' local headers and data, appended to `out`; returns where each header starts.
QList<quint32> appendMembers(QByteArray& out, const QList<Member>& members, const QDateTime& now) {
    // Offsets are taken before each header is appended, so each one is the position of that
    // member's local signature.
    QList<quint32> offsets;
    for (const Member& m : members) {
        offsets.append(quint32(out.size()));
        // An unset crc falls back to the CRC of `data`; a set one is written as given, even if it
        // is wrong.
        const quint32 crc = m.crc ? *m.crc : crc32(m.data);
        // Precedence: localSize, then a non-negative size, then the length of `data`.
        const qint64 size = m.localSize ? *m.localSize : m.size >= 0 ? m.size : m.data.size();
        const QByteArray name = m.localName ? *m.localName : m.name;
        // Local file header: signature, version needed (20), flags, method, time, date, CRC,
        // compressed size, unpacked size, name length and extra length.
        put32(out, 0x04034b50);
        put16(out, 20);
        // 0x0800 is the general-purpose bit for names in UTF-8.
        put16(out, m.utf8Flag ? 0x0800 : 0);
        put16(out, m.method);
        put16(out, dosTime(now));
        put16(out, dosDate(now));
        put32(out, crc);
        // The compressed size is always the length of `data`; only the unpacked size can be
        // overridden.
        put32(out, quint32(m.data.size()));
        put32(out, quint32(size));
        put16(out, quint16(name.size()));
        // No extra field, so the data follows the name directly.
        put16(out, 0);
        out.append(name);
        out.append(m.data);
    }
    return offsets;
}

// Central entries use `name` and `size` and ignore the local overrides, so a test can make the two
// headers disagree.
QByteArray centralDirectory(const QList<Member>& members, const QList<quint32>& offsets,
                            const QDateTime& now) {
    QByteArray directory;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        put32(directory, 0x02014b50);
        // The high byte of madeBy tells readers whether the high half of the external attributes
        // holds a Unix mode.
        put16(directory, m.madeBy);
        put16(directory, 20);
        put16(directory, m.utf8Flag ? 0x0800 : 0);
        put16(directory, m.method);
        put16(directory, dosTime(now));
        put16(directory, dosDate(now));
        put32(directory, m.crc ? *m.crc : crc32(m.data));
        put32(directory, quint32(m.data.size()));
        // Same rule as the local header without localSize: a negative size falls back to the data
        // length.
        put32(directory, quint32(m.size >= 0 ? m.size : m.data.size()));
        put16(directory, quint16(m.name.size()));
        // The zeros are the extra length, comment length, starting disk and internal attributes.
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        // The Unix mode goes in the upper 16 bits: 0100644 becomes 0x81A40000.
        put32(directory, m.unixMode << 16);
        // The offset of this member's local header, as recorded by appendMembers; `offsets` must
        // be at least as long as `members`.
        put32(directory, offsets[i]);
        directory.append(m.name);
    }
    return directory;
}

// Appends the directory and its end record.
void appendDirectory(QByteArray& out, const QByteArray& directory, qsizetype count, quint16 commentLength) {
    // The directory starts where the buffer currently ends; the end record stores this position.
    const auto offset = quint32(out.size());
    out.append(directory);
    // End record: signature, this disk and the directory's disk (both 0), entry counts, directory
    // size, directory offset and comment length, 22 bytes in all.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The same count serves as the entries on this disk and the total entries; both are cut to 16
    // bits.
    put16(out, quint16(count));
    put16(out, quint16(count));
    put32(out, quint32(directory.size()));
    put32(out, offset);
    // Only the length is written, never the comment bytes, so any comment is whatever happens to
    // follow in the file.
    put16(out, commentLength);
}

// Throws if the file cannot be opened or if fewer bytes are written than the buffer holds.
void save(const QString& path, const QByteArray& out) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
        throw std::runtime_error("cannot write raw zip");
}

} // namespace

// A standard archive with one directory listing every member, in order.
void write(const QString& path, const QList<Member>& members) {
    // A single timestamp, so the local and central headers carry the same time and date.
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray out;
    const QList<quint32> offsets = appendMembers(out, members, now);
    appendDirectory(out, centralDirectory(members, offsets, now), members.size(), 0);
    save(path, out);
}

// Example: with three members and firstListed 1, the file holds the three local entries, a
// directory of one entry with its end record, then a directory of three with its end record.
void writeTwoDirectories(const QString& path, const QList<Member>& members, qsizetype firstListed) {
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray out;
    const QList<quint32> offsets = appendMembers(out, members, now);
    const QByteArray second = centralDirectory(members, offsets, now);
    // Fixed size of an end record with no comment bytes.
    constexpr int kEndRecord = 22;
    // The first end record's comment length covers the second directory and its end record
    // exactly, so its comment ends at the end of the file; firstListed must not exceed
    // members.size().
    appendDirectory(out, centralDirectory(members.first(firstListed), offsets.first(firstListed), now),
                    firstListed, quint16(second.size() + kEndRecord));
    appendDirectory(out, second, members.size(), 1); // a comment of one byte, which the file lacks
    save(path, out);
}

// Only the central directory is read; local headers and data are never checked.
QList<Entry> readDirectory(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open zip");
    // The end record lies within the last 64 KiB + 22 bytes.
    const qint64 tail = qMin<qint64>(f.size(), 65557);
    // For a file shorter than 65557 bytes the whole file is searched.
    f.seek(f.size() - tail);
    const QByteArray end = f.read(tail);
    // The last signature wins, which is the second directory in a file from writeTwoDirectories.
    const qsizetype at = end.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // The whole 22-byte record must lie inside the bytes read.
    if (at < 0 || at + 22 > end.size())
        throw std::runtime_error("no end of central directory");
    // Total entry count, directory size and directory offset sit at bytes 10, 12 and 16 of the end
    // record.
    const quint16 count = get16(end, at + 10);
    const quint32 size = get32(end, at + 12);
    const quint32 offset = get32(end, at + 16);
    // The offset and size are taken as stored; entries are bounds-checked in the loop below.
    f.seek(offset);
    const QByteArray dir = f.read(size);
    QList<Entry> entries;
    qsizetype p = 0;
    // Each central entry has 46 fixed bytes before its name; the loop stops with an error rather
    // than read past the directory.
    for (int i = 0; i < count; ++i) {
        if (p + 46 > dir.size() || get32(dir, p) != 0x02014b50)
            throw std::runtime_error("bad central directory");
        Entry e;
        e.flags = get16(dir, p + 8);
        e.method = get16(dir, p + 10);
        e.dosTime = get16(dir, p + 12);
        e.dosDate = get16(dir, p + 14);
        e.crc = get32(dir, p + 16);
        e.compressedSize = get32(dir, p + 20);
        e.size = get32(dir, p + 24);
        const quint16 nameLength = get16(dir, p + 28);
        const quint16 extraLength = get16(dir, p + 30);
        const quint16 commentLength = get16(dir, p + 32);
        // Byte 38 holds the external attributes; a Unix mode is in their upper 16 bits.
        e.externalAttributes = get32(dir, p + 38);
        e.name = dir.mid(p + 46, nameLength);
        entries.append(e);
        // Skips the name, extra field and comment to reach the next entry.
        p += 46 + nameLength + extraLength + commentLength;
    }
    return entries;
}

} // namespace RawZip
