#include "adapters/deflatezipwriter.h"

#include "adapters/paralleldeflate.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr qint64 kBlock = 1 << 20;
constexpr quint16 kVersion = 20; // deflate
constexpr quint16 kVersionZip64 = 45;
constexpr quint32 kMax32 = 0xFFFFFFFFu; // in a 32-bit field: the value is in the zip64 records
constexpr quint16 kMax16 = 0xFFFF;
constexpr quint16 kMadeBy = (3 << 8) | kVersionZip64; // Unix, 4.5: the writer's zip64 records
constexpr quint16 kEncrypted = 0x0001;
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

void le64(QByteArray& out, quint64 v) {
    char b[8];
    qToLittleEndian(v, b);
    out.append(b, 8);
}

// A 32-bit field, or the mark that sends readers to the zip64 records.
quint32 field32(qint64 v, bool inZip64) {
    return inZip64 ? kMax32 : quint32(v);
}

// The DOS date and time hold 1980 to 2107 (in two-second steps): times outside are stored as the
// first or the last moment of that range.
void setDosTime(const QDateTime& local, quint16& dosDate, quint16& dosTime) {
    const QDate date = local.date();
    const QTime time = local.time();
    if (date.year() < 1980) {
        dosDate = (1 << 5) | 1;
        dosTime = 0;
    } else if (date.year() > 2107) {
        dosDate = quint16((127 << 9) | (12 << 5) | 31);
        dosTime = quint16((23 << 11) | (59 << 5) | (58 / 2));
    } else {
        dosDate = quint16(((date.year() - 1980) << 9) | (date.month() << 5) | date.day());
        dosTime = quint16((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
    }
}

// The zip64 extra field: the listed values, in the order the format gives them.
QByteArray zip64Field(std::initializer_list<qint64> values) {
    QByteArray e;
    le16(e, 0x0001);
    le16(e, quint16(values.size() * 8));
    for (const qint64 v : values)
        le64(e, quint64(v));
    return e;
}

// Extended time (modification only) and Unix owner 0:0, as Unix zip writers add them.
QByteArray extraFields(quint32 mtime) {
    QByteArray e;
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
    quint32 m_keys[3] = {305419896u, 591751049u, 878082192u};
};

} // namespace

// Every chunk's worst case (zlib's bound for its default settings, the flush marker) and the
// encryption header.
qint64 DeflateZipWriter::compressedBound(qint64 size, bool encrypted) {
    const qint64 chunk = ParallelDeflate::kChunkBytes;
    const qint64 chunks = size / chunk + 1;
    const qint64 perChunk = chunk + (chunk >> 12) + (chunk >> 14) + 32;
    return chunks * perChunk + (encrypted ? kHeaderBytes : 0);
}

DeflateZipWriter::DeflateZipWriter(QByteArray passphrase, int compressionLevel, int threads)
    : m_passphrase(std::move(passphrase)), m_level(compressionLevel), m_threads(threads) {}

DeflateZipWriter::~DeflateZipWriter() = default;

bool DeflateZipWriter::fail(const QString& what) {
    m_error = what;
    return false;
}

bool DeflateZipWriter::open(int fd) {
    m_error.clear();
    if (m_level < -1 || m_level > 9)
        return fail(QStringLiteral("不支持的压缩级别"));
    if (!m_out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return fail(QStringLiteral("无法创建压缩文件"));
    m_pending.reserve(int(kBlock) + 65536);
    return true;
}

bool DeflateZipWriter::flush() {
    if (!m_pending.isEmpty() && m_out.write(m_pending) != m_pending.size())
        return fail(QStringLiteral("无法写入压缩文件"));
    m_pending.truncate(0); // keeps its room
    startWriteBack();
    return true;
}

// The archive is synced to disk when it is complete: its pages start on their way as they are
// written, so that the sync at the end has little left to wait for. Only a hint.
void DeflateZipWriter::startWriteBack() {
    constexpr qint64 kStep = 8 << 20;
    const qint64 written = m_written - m_pending.size();
    if (written - m_writeBackFrom < kStep)
        return;
    ::sync_file_range(m_out.handle(), m_writeBackFrom, written - m_writeBackFrom, SYNC_FILE_RANGE_WRITE);
    m_writeBackFrom = written;
}

bool DeflateZipWriter::put(const char* bytes, qint64 size) {
    m_written += size;
    if (m_pending.size() + size > kBlock && !flush())
        return false;
    if (size >= kBlock) // large pieces go out as they are
        return m_out.write(bytes, size) == size || fail(QStringLiteral("无法写入压缩文件"));
    m_pending.append(bytes, qsizetype(size));
    return true;
}

bool DeflateZipWriter::put(const QByteArray& bytes) {
    return put(bytes.constData(), bytes.size());
}

bool DeflateZipWriter::addFile(const QString& sourcePath, const QString& memberName) {
    return addFiles({{sourcePath, memberName}});
}

namespace {

// What the reading thread learns of a source as it opens it.
struct SourceFacts {
    qint64 size = 0;
    QDateTime modified;
    QString error; // why it was not opened
};

// Opens a source for reading: only a regular file, and without blocking (opening a named pipe
// would wait for a writer).
std::shared_ptr<QIODevice> openRegular(const QString& path, SourceFacts& facts) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        struct stat link {};
        const bool brokenLink = ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode);
        facts.error =
            (brokenLink ? QStringLiteral("不是普通文件，无法压缩：") : QStringLiteral("无法读取文件：")) +
            path;
        return {};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        facts.error = QStringLiteral("不是普通文件，无法压缩：") + path;
        return {};
    }
    auto file = std::make_shared<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        facts.error = QStringLiteral("无法读取文件：") + path;
        return {};
    }
    facts.size = qint64(st.st_size);
    facts.modified = file->fileTime(QFileDevice::FileModificationTime);
    return file;
}

} // namespace

// Takes the members' deflate streams in order: each one's local header, its data (encrypted when a
// passphrase is set) and its data descriptor.
class DeflateZipWriter::MemberWriter : public ParallelDeflate::Receiver {
public:
    MemberWriter(DeflateZipWriter& zip, const QList<File>& files, const std::vector<SourceFacts>& facts)
        : m_zip(zip), m_files(files), m_facts(facts), m_cipher(zip.m_passphrase) {}

    bool begin(qsizetype index) override {
        const SourceFacts& facts = m_facts[size_t(index)];
        CentralEntry& entry = m_entry;
        entry = CentralEntry{};
        entry.name = m_files[index].name.toUtf8();
        const bool encrypted = !m_zip.m_passphrase.isEmpty();
        entry.flags = encrypted ? kFlags | kEncrypted : kFlags;
        setDosTime(facts.modified.toLocalTime(), entry.dosDate, entry.dosTime);
        entry.mtime = quint32(qBound<qint64>(0, facts.modified.toSecsSinceEpoch(), kMax32));
        entry.size = facts.size;
        entry.offset = m_zip.m_written;
        entry.zip64 = facts.size >= kMax32 || m_zip.m_bound(facts.size, encrypted) >= kMax32;
        // The central record of a member past 4 GiB carries its offset in a zip64 field: the local
        // header asks for the same version.
        const bool needsZip64 = entry.zip64 || entry.offset >= kMax32;

        QByteArray extra = extraFields(entry.mtime);
        if (entry.zip64) // both sizes; the compressed one follows the data
            extra = zip64Field({facts.size, 0}) + extra;
        QByteArray header;
        le32(header, 0x04034b50);
        le16(header, needsZip64 ? kVersionZip64 : kVersion);
        le16(header, entry.flags);
        le16(header, kDeflate);
        le16(header, entry.dosTime);
        le16(header, entry.dosDate);
        le32(header, 0); // CRC and compressed size follow the data
        le32(header, entry.zip64 ? kMax32 : 0);
        le32(header, field32(facts.size, entry.zip64));
        le16(header, quint16(entry.name.size()));
        le16(header, quint16(extra.size()));
        header += entry.name + extra;

        // Random bytes, the last one the high byte of the time: with the sizes after the data,
        // readers check the password against it.
        m_cipher = Cipher(m_zip.m_passphrase);
        if (encrypted) {
            QByteArray check(kHeaderBytes, Qt::Uninitialized);
            for (int i = 0; i < kHeaderBytes - 1; ++i)
                check[i] = char(QRandomGenerator::system()->bounded(256));
            check[kHeaderBytes - 1] = char(entry.dosTime >> 8);
            m_cipher.encrypt(check.data(), check.size());
            header += check;
        }
        return m_zip.put(header);
    }

    bool data(char* bytes, qint64 size) override {
        if (!m_zip.m_passphrase.isEmpty())
            m_cipher.encrypt(bytes, size);
        return m_zip.put(bytes, size);
    }

    bool end(qsizetype index, quint32 crc, qint64 inputBytes, qint64 outputBytes) override {
        CentralEntry& entry = m_entry;
        if (inputBytes != entry.size)
            return m_zip.fail(QStringLiteral("文件在压缩时被修改：") + m_files[index].source);
        entry.crc = crc;
        entry.compressedSize = outputBytes + (m_zip.m_passphrase.isEmpty() ? 0 : kHeaderBytes);
        // Sizes that outgrew the 32-bit fields chosen before the data would be cut: refused.
        if (!entry.zip64 && (entry.compressedSize >= kMax32 || entry.size >= kMax32))
            return m_zip.fail(QStringLiteral("文件压缩后过大，无法记录其大小：") + m_files[index].source);
        QByteArray descriptor;
        le32(descriptor, 0x08074b50);
        le32(descriptor, entry.crc);
        if (entry.zip64) {
            le64(descriptor, quint64(entry.compressedSize));
            le64(descriptor, quint64(entry.size));
        } else {
            le32(descriptor, quint32(entry.compressedSize));
            le32(descriptor, quint32(entry.size));
        }
        m_zip.m_entries.append(entry);
        return m_zip.put(descriptor);
    }

private:
    DeflateZipWriter& m_zip;
    const QList<File>& m_files;
    const std::vector<SourceFacts>& m_facts;
    CentralEntry m_entry;
    Cipher m_cipher;
};

bool DeflateZipWriter::addFiles(const QList<File>& files) {
    if (!m_out.isOpen())
        return fail(QStringLiteral("压缩文件未打开"));
    // Written by the reading thread before it hands on a member's first chunk, read after.
    std::vector<SourceFacts> facts(size_t(files.size()));
    const ParallelDeflate::Opener open = [&](qsizetype index) {
        return openRegular(files[index].source, facts[size_t(index)]);
    };
    MemberWriter writer(*this, files, facts);
    ParallelDeflate deflater(m_level, m_threads);
    if (deflater.run(files.size(), open, writer))
        return true;
    const qsizetype index = deflater.failedStream();
    const QString source = index >= 0 ? files[index].source : QString();
    switch (deflater.failure()) {
    case ParallelDeflate::Failure::Open:
        return fail(facts[size_t(index)].error);
    case ParallelDeflate::Failure::Read:
        return fail(QStringLiteral("无法读取文件：") + source);
    case ParallelDeflate::Failure::Sink:
        return false; // the member writer gave the reason
    case ParallelDeflate::Failure::Threads:
        return fail(QStringLiteral("无法启动压缩线程：") + deflater.failureText());
    case ParallelDeflate::Failure::Memory:
        return fail(QStringLiteral("内存不足，无法压缩文件"));
    default:
        return fail(QStringLiteral("无法压缩文件：") + source);
    }
}

bool DeflateZipWriter::close() {
    if (!m_out.isOpen())
        return fail(QStringLiteral("压缩文件未打开"));
    const qint64 directoryStart = m_written;
    qint64 directorySize = 0;
    for (const CentralEntry& e : m_entries) {
        const bool offset64 = e.offset >= kMax32;
        QByteArray extra = extraFields(e.mtime);
        if (e.zip64 && offset64)
            extra = zip64Field({e.size, e.compressedSize, e.offset}) + extra;
        else if (e.zip64)
            extra = zip64Field({e.size, e.compressedSize}) + extra;
        else if (offset64)
            extra = zip64Field({e.offset}) + extra;
        QByteArray record;
        le32(record, 0x02014b50);
        le16(record, kMadeBy);
        le16(record, e.zip64 || offset64 ? kVersionZip64 : kVersion);
        le16(record, e.flags);
        le16(record, kDeflate);
        le16(record, e.dosTime);
        le16(record, e.dosDate);
        le32(record, e.crc);
        le32(record, field32(e.compressedSize, e.zip64));
        le32(record, field32(e.size, e.zip64));
        le16(record, quint16(e.name.size()));
        le16(record, quint16(extra.size()));
        le16(record, 0); // comment
        le16(record, 0); // disk
        le16(record, 0); // internal attributes
        le32(record, kUnixFileMode << 16);
        le32(record, field32(e.offset, offset64));
        record += e.name + extra;
        directorySize += record.size();
        if (!put(record))
            return false;
    }
    const qint64 count = m_entries.size();
    QByteArray end;
    if (count > kMax16 || directoryStart >= kMax32 || directorySize >= kMax32) {
        const qint64 recordStart = m_written;
        le32(end, 0x06064b50);
        le64(end, 44); // the record's size after this field
        le16(end, kMadeBy);
        le16(end, kVersionZip64);
        le32(end, 0); // this disk
        le32(end, 0); // the directory's disk
        le64(end, quint64(count));
        le64(end, quint64(count));
        le64(end, quint64(directorySize));
        le64(end, quint64(directoryStart));
        le32(end, 0x07064b50); // the locator
        le32(end, 0);
        le64(end, quint64(recordStart));
        le32(end, 1); // disks in all
    }
    le32(end, 0x06054b50);
    le16(end, 0); // this disk
    le16(end, 0); // the directory's disk
    le16(end, quint16(qMin<qint64>(count, kMax16)));
    le16(end, quint16(qMin<qint64>(count, kMax16)));
    le32(end, quint32(qMin<qint64>(directorySize, kMax32)));
    le32(end, quint32(qMin<qint64>(directoryStart, kMax32)));
    le16(end, 0); // comment
    if (!put(end) || !flush())
        return false;
    m_out.close();
    return true;
}
