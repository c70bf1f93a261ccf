/*
 * Writes a ZIP archive directly to a file descriptor the caller opened. Each file is deflated
 * through ParallelDeflate, encrypted with the traditional PKWARE cipher when a passphrase is set,
 * and streamed after a local header; its CRC and compressed size follow in a data descriptor.
 * Output collects in m_pending and goes out in blocks of about 1 MiB. m_written tracks the archive
 * offset used for entry offsets and the central directory. Calls run open, then addFile once per
 * member, then close, which writes the directory and end record; each failure leaves its reason in
 * m_error.
 */
#include "platform/deflatezipwriter.h"

#include "platform/paralleldeflate.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>
#include <zlib.h>

namespace {

// Pending output is written once it reaches this size; open reserves this size plus 64 KiB so
// appends rarely reallocate.
constexpr qint64 kBlock = 1 << 20;
constexpr quint16 kVersion = 20;           // deflate
constexpr quint16 kMadeBy = (3 << 8) | 20; // Unix, 2.0
constexpr quint16 kEncrypted = 0x0001;
// Bit 3 puts the CRC and sizes after the data, so the writer never has to seek back; bit 11 marks
// names as UTF-8.
constexpr quint16 kFlags = 0x0008 | 0x0800; // sizes after the data, UTF-8 name
constexpr quint16 kDeflate = 8;
constexpr quint32 kUnixFileMode = 0100644;
constexpr int kHeaderBytes = 12; // the encryption header

void le16(QByteArray& out, quint16 v) {
    const char b[2] = {char(v & 0xff), char(v >> 8)};
    out.append(b, 2);
}

void le32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Extended time (modification only) and Unix owner 0:0, as libarchive writes them.
QByteArray extraFields(quint32 mtime) {
    QByteArray e;
    // Each field is a tag, a length and its data: the time field holds a flags byte and a 32-bit
    // time, and the owner field holds a version byte and two 4-byte IDs.
    le16(e, 0x5455);
    le16(e, 5);
    e.append(char(1));
    le32(e, mtime);
    le16(e, 0x7875);
    le16(e, 11);
    e.append(char(1));
    e.append(char(4));
    le32(e, 0);
    e.append(char(4));
    le32(e, 0);
    return e;
}

// The traditional PKWARE cipher: three keys stepped by every plain byte.
class Cipher {
public:
    explicit Cipher(const QByteArray& passphrase) : m_crc(get_crc_table()) {
        for (char c : passphrase)
            update(quint8(c));
    }

    void encrypt(char* data, qint64 size) {
        // The keys live in locals: stores through a char pointer could alias the members and
        // would make the compiler reload them for every byte.
        const z_crc_t* table = m_crc;
        quint32 k0 = m_keys[0], k1 = m_keys[1], k2 = m_keys[2];
        for (qint64 i = 0; i < size; ++i) {
            const quint8 plain = quint8(data[i]);
            const quint32 t = (k2 | 2) & 0xffff; // unsigned: the product needs 32 bits
            // Each output byte comes from k2 before the update, and the keys then step with the
            // plain byte, so bytes must be encrypted in archive order.
            data[i] = char(plain ^ quint8((t * (t ^ 1)) >> 8));
            k0 = table[(k0 ^ plain) & 0xff] ^ (k0 >> 8);
            k1 = (k1 + (k0 & 0xff)) * 134775813u + 1;
            k2 = table[(k2 ^ (k1 >> 24)) & 0xff] ^ (k2 >> 8);
        }
        m_keys[0] = k0;
        m_keys[1] = k1;
        m_keys[2] = k2;
    }

private:
    void update(quint8 b) {
        m_keys[0] = m_crc[(m_keys[0] ^ b) & 0xff] ^ (m_keys[0] >> 8);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xff)) * 134775813u + 1;
        m_keys[2] = m_crc[(m_keys[2] ^ (m_keys[1] >> 24)) & 0xff] ^ (m_keys[2] >> 8);
    }

    const z_crc_t* m_crc;
    // The initial keys of the traditional cipher; the constructor then steps them with each
    // passphrase byte.
    quint32 m_keys[3] = {305419896u, 591751049u, 878082192u};
};

} // namespace

DeflateZipWriter::DeflateZipWriter(QByteArray passphrase, int compressionLevel)
    : m_passphrase(std::move(passphrase)), m_level(compressionLevel) {}

DeflateZipWriter::~DeflateZipWriter() = default;

bool DeflateZipWriter::fits(qint64 contentBytes) {
    // Deflate may grow data that does not shrink by a little; the margin covers that and the headers.
    return contentBytes >= 0 && contentBytes < 0xF0000000LL;
}

bool DeflateZipWriter::fail(const QString& what) {
    m_error = what;
    return false;
}

bool DeflateZipWriter::open(int fd) {
    m_error.clear();
    // Unbuffered, because m_pending does the buffering; with DontCloseHandle the descriptor stays
    // with the caller even after close.
    if (!m_out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return fail(QStringLiteral("无法创建压缩文件"));
    m_pending.reserve(int(kBlock) + 65536);
    return true;
}

bool DeflateZipWriter::flush() {
    // A short write counts as a failure, and m_pending is then left as it was.
    if (!m_pending.isEmpty() && m_out.write(m_pending) != m_pending.size())
        return fail(QStringLiteral("无法写入压缩文件"));
    m_pending.clear();
    return true;
}

bool DeflateZipWriter::put(const QByteArray& bytes) {
    m_pending.append(bytes);
    m_written += bytes.size();
    // Bytes count as written before they reach the file, so m_written is the archive offset even
    // while some are still pending.
    return m_pending.size() < kBlock || flush();
}

bool DeflateZipWriter::addFile(const QString& sourcePath, const QString& memberName) {
    if (!m_out.isOpen())
        return fail(QStringLiteral("压缩文件未打开"));
    QFile in(sourcePath);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("无法读取文件：") + sourcePath);
    const qint64 size = in.size();
    // Checking the offset plus the uncompressed size first rejects a file that cannot fit before
    // any of its bytes are written.
    if (!fits(m_written + size))
        return fail(QStringLiteral("文件过大，无法写入压缩文件：") + sourcePath);

    CentralEntry entry;
    entry.name = memberName.toUtf8();
    const bool encrypted = !m_passphrase.isEmpty();
    entry.flags = encrypted ? kFlags | kEncrypted : kFlags;
    const QDateTime modified = QFileInfo(sourcePath).lastModified();
    const QDate date = modified.date();
    const QTime time = modified.time();
    // DOS dates count years from 1980 and seconds in steps of two, and earlier years become 1980.
    // 14:30:59 gives (14<<11)|(30<<5)|29.
    entry.dosDate = quint16(((qMax(date.year(), 1980) - 1980) << 9) | (date.month() << 5) | date.day());
    entry.dosTime = quint16((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
    entry.mtime = quint32(modified.toSecsSinceEpoch());
    entry.size = quint32(size);
    entry.offset = quint32(m_written);

    const QByteArray extra = extraFields(entry.mtime);
    QByteArray header;
    le32(header, 0x04034b50);
    le16(header, kVersion);
    le16(header, entry.flags);
    le16(header, kDeflate);
    le16(header, entry.dosTime);
    le16(header, entry.dosDate);
    le32(header, 0); // CRC and compressed size follow the data
    le32(header, 0);
    le32(header, entry.size);
    le16(header, quint16(entry.name.size()));
    le16(header, quint16(extra.size()));
    header += entry.name + extra;

    // Random bytes, the last one the high byte of the time: with the sizes after the data, readers
    // check the password against it.
    Cipher cipher(m_passphrase);
    if (encrypted) {
        QByteArray check(kHeaderBytes, Qt::Uninitialized);
        for (int i = 0; i < kHeaderBytes - 1; ++i)
            check[i] = char(QRandomGenerator::system()->bounded(256));
        check[kHeaderBytes - 1] = char(entry.dosTime >> 8);
        // Encrypting the check bytes first advances the keys, so the data that follows continues
        // the same key stream.
        cipher.encrypt(check.data(), check.size());
        header += check;
    }
    if (!put(header))
        return false;

    ParallelDeflate deflater(m_level);
    const bool deflated = deflater.run(in, [&](char* data, qint64 size) {
        if (encrypted)
            cipher.encrypt(data, size);
        // append copies the bytes into m_pending, so the raw view need not outlive the call.
        return put(QByteArray::fromRawData(data, qsizetype(size)));
    });
    if (!deflated) {
        switch (deflater.failure()) {
        case ParallelDeflate::Failure::Read:
            return fail(QStringLiteral("无法读取文件：") + sourcePath);
        case ParallelDeflate::Failure::Sink:
            return false; // put() gave the reason
        default:
            return fail(QStringLiteral("无法压缩文件：") + sourcePath);
        }
    }
    // A file that grew or shrank during compression would no longer match the size already written
    // in the local header.
    if (deflater.inputBytes() != size)
        return fail(QStringLiteral("文件在压缩时被修改：") + sourcePath);
    // m_written now includes the compressed data, which can be larger than the input.
    if (!fits(m_written))
        return fail(QStringLiteral("文件过大，无法写入压缩文件：") + sourcePath);
    const quint32 crc = deflater.crc();
    // The 12 encryption-header bytes count as part of the compressed data.
    const qint64 compressed = deflater.outputBytes() + (encrypted ? kHeaderBytes : 0);
    entry.crc = crc;
    entry.compressedSize = quint32(compressed);

    QByteArray descriptor;
    le32(descriptor, 0x08074b50);
    le32(descriptor, entry.crc);
    le32(descriptor, entry.compressedSize);
    le32(descriptor, entry.size);
    m_entries.append(entry);
    return put(descriptor);
}

bool DeflateZipWriter::close() {
    if (!m_out.isOpen())
        return fail(QStringLiteral("压缩文件未打开"));
    // The directory starts right after the last descriptor, because m_written includes bytes that
    // are still pending.
    const quint32 directoryStart = quint32(m_written);
    QByteArray directory;
    for (const CentralEntry& e : m_entries) {
        const QByteArray extra = extraFields(e.mtime);
        le32(directory, 0x02014b50);
        le16(directory, kMadeBy);
        le16(directory, kVersion);
        le16(directory, e.flags);
        le16(directory, kDeflate);
        le16(directory, e.dosTime);
        le16(directory, e.dosDate);
        le32(directory, e.crc);
        le32(directory, e.compressedSize);
        le32(directory, e.size);
        le16(directory, quint16(e.name.size()));
        le16(directory, quint16(extra.size()));
        le16(directory, 0); // comment
        le16(directory, 0); // disk
        le16(directory, 0); // internal attributes
        // The external attributes hold the Unix mode rw-r--r-- in their high 16 bits, matching the
        // Unix made-by value.
        le32(directory, kUnixFileMode << 16);
        le32(directory, e.offset);
        directory += e.name + extra;
    }
    QByteArray end;
    le32(end, 0x06054b50);
    le16(end, 0); // this disk
    le16(end, 0); // the directory's disk
    // Both entry counts are 16-bit: entries on this disk and entries in total.
    le16(end, quint16(m_entries.size()));
    le16(end, quint16(m_entries.size()));
    le32(end, quint32(directory.size()));
    le32(end, directoryStart);
    le16(end, 0); // comment
    directory += end;
    // The final flush empties m_pending; close here does not close the caller's descriptor,
    // because it was opened with DontCloseHandle.
    if (!put(directory) || !flush())
        return false;
    m_out.close();
    return true;
}
