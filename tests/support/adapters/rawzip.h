#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A zip writer and central-directory reader of our own, independent of libarchive: tests use it to
// make archives that no well-behaved writer makes (names in GBK, "../" members, links) and to read
// back what the program wrote, byte for byte.
namespace RawZip {

struct Member {
    QByteArray name; // stored as given: no encoding, no checks
    QByteArray data; // stored uncompressed
    bool utf8Flag = false;
    quint32 unixMode = 0100644; // S_IFLNK (0120000) makes a symbolic link whose target is `data`
    quint16 method = 0;         // 8: `data` is a raw deflate stream (see deflatedZeros)
    qint64 size = -1;           // the unpacked size the headers give; -1: the size of `data`
    std::optional<quint32> crc = std::nullopt; // the CRC the headers give; unset: that of `data`
    quint16 madeBy = (3 << 8) | 20;            // made on Unix, so that unixMode counts; 20: on MS-DOS
    // What the local header says where it differs from the central directory.
    std::optional<QByteArray> localName = std::nullopt;
    std::optional<qint64> localSize = std::nullopt;
};

// A member of `size` zero bytes (a multiple of 1 MiB) as a raw deflate stream of about size / 1000
// bytes, made without ever holding the zeros whole; the headers give the true size and CRC.
Member deflatedZeros(const QByteArray& name, qint64 size);

// Writes the members as stored entries; throws std::runtime_error when the file cannot be written.
void write(const QString& path, const QList<Member>& members);

// Writes the members with two central directories, each followed by its end record: the first
// lists only the first `firstListed` members and its end record's comment runs to the end of the
// file; the second lists them all, and its end record claims a comment that the file lacks. A
// reader that wants the comment whole finds the first directory, one that takes the last end
// record the second.
void writeTwoDirectories(const QString& path, const QList<Member>& members, qsizetype firstListed);

struct Entry {
    QByteArray name;
    quint16 flags = 0;
    quint16 method = 0;
    quint16 dosTime = 0;
    quint16 dosDate = 0;
    quint32 crc = 0;
    quint32 compressedSize = 0;
    quint32 size = 0;
    quint32 externalAttributes = 0;
    bool utf8Flag() const { return flags & 0x0800; }
    bool encrypted() const { return flags & 0x0001; }
};

// Reads the central directory; throws std::runtime_error when the file is no zip archive.
QList<Entry> readDirectory(const QString& path);

// DOS date and time of a local date-time, as zip stores it (two-second steps).
quint16 dosDate(const QDateTime& local);
quint16 dosTime(const QDateTime& local);

} // namespace RawZip
