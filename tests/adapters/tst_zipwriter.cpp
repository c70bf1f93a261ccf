#include "adapters/deflatezipwriter.h"
#include "adapters/paralleldeflate.h"
#include "adapters/ziparchive.h"
#include "tests/support/coretestmain.h"
#include "tests/support/rawzip.h"
#include "tests/support/tempfiles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define VELMORANT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORANT_ASAN 1
#endif
#endif

namespace {

void setModified(const QString& path, const QDateTime& when) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

QByteArray sha256(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

// Ledger-like lines: compress well, and differ enough that matches reach back across chunks.
QByteArray ledgerText(qsizetype size) {
    QByteArray t;
    for (int line = 0; t.size() < size; ++line)
        t += "第" + QByteArray::number(line) + "行：医用耗材 sterile gauze, lot " +
             QByteArray::number(line * 7919 % 100003) + "\n";
    return t.left(size);
}

// Runs with the time zone set to UTC, so that the stored local times are the same everywhere.
class UtcZone {
public:
    UtcZone() : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", "UTC");
        tzset();
    }
    ~UtcZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// The archive with every member's data (encryption header and deflate stream) cut out: the local
// headers, the data descriptors and the central directory with its end records.
QByteArray withoutMemberData(const QString& path) {
    const QByteArray zip = readTestFile(path);
    const auto le16 = [&](qsizetype at) { return quint8(zip[at]) | quint8(zip[at + 1]) << 8; };
    QByteArray rest;
    qsizetype at = 0;
    for (const RawZip::Entry& e : RawZip::readDirectory(path)) {
        const qsizetype header = 30 + le16(at + 26) + le16(at + 28);
        rest += zip.mid(at, header);
        at += header + qsizetype(e.compressedSize);
        rest += zip.mid(at, 16); // the data descriptor
        at += 16;
    }
    return rest + zip.mid(at);
}

// A file of zeros that takes no room on disk.
void makeSparseZeros(const QString& path, qint64 size) {
    writeTestFile(path, {});
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(size));
}

struct ReadBack {
    qsizetype members = -1;
    qsizetype counted = -1; // as the end records give the count
    qint64 bytes = -1;
};

// Python's zipfile reads every member to its end in blocks (it checks each CRC there) and counts
// the members and their bytes; the archive's own central directory and zip64 records are all it
// goes by. It walks the central directory by its size, so the count from the end records is asked
// for on its own.
ReadBack readByPython(const QString& archive) {
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys,zipfile\n"
                                 "z=zipfile.ZipFile(sys.argv[1])\n"
                                 "n=0\n"
                                 "for i in z.infolist():\n"
                                 "  with z.open(i) as f:\n"
                                 "    while True:\n"
                                 "      b=f.read(1<<22)\n"
                                 "      if not b: break\n"
                                 "      n+=len(b)\n"
                                 "e=zipfile._EndRecData(open(sys.argv[1],'rb'))\n"
                                 "print(len(z.infolist()),e[zipfile._ECD_ENTRIES_TOTAL],n)"),
                  archive});
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return {};
    }
    const QList<QByteArray> figures = python.readAllStandardOutput().trimmed().split(' ');
    return {qsizetype(figures.value(0).toLongLong()), qsizetype(figures.value(1).toLongLong()),
            figures.value(2).toLongLong()};
}

// Info-ZIP's unzip and 7-Zip test every member where they are installed; they fail on a wrong
// count, offset or CRC and 7-Zip also on a warning (such as a count that overflowed).
void testedByTools(const QString& archive) {
    if (!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tqq"), archive});
        QVERIFY(unzip.waitForFinished(600000));
        QVERIFY2(unzip.exitCode() == 0, unzip.readAll().right(2000).constData());
    }
    for (const QString& tool : {QStringLiteral("7zz"), QStringLiteral("7z")}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            continue;
        QProcess sevenZip;
        sevenZip.start(tool, {QStringLiteral("t"), QStringLiteral("-bd"), archive});
        QVERIFY(sevenZip.waitForFinished(600000));
        const QByteArray output = sevenZip.readAll();
        QVERIFY2(sevenZip.exitCode() == 0 && !output.contains("Warning"), output.right(2000).constData());
        break;
    }
}

// A device that yields chunks of text and then fails, noting that it did.
class FailingDevice : public QIODevice {
public:
    explicit FailingDevice(qint64 goodBytes) : m_good(goodBytes) { open(QIODevice::ReadOnly); }
    std::atomic<bool> failed = false;

protected:
    qint64 readData(char* data, qint64 max) override {
        if (m_done >= m_good) {
            failed = true;
            return -1;
        }
        const qint64 n = qMin(max, m_good - m_done);
        for (qint64 i = 0; i < n; ++i)
            data[i] = char('a' + (m_done + i) % 23);
        m_done += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_good;
    qint64 m_done = 0;
};

} // namespace

class TestZipWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void archiveBytesArePinned();
    void moreThan65535Members_data();
    void moreThan65535Members();
    void archivesPastFourGiB_data();
    void archivesPastFourGiB();
    void onlyRegularFilesAreArchived_data();
    void onlyRegularFilesAreArchived();
    void datesAreClampedToTheFormatsRange_data();
    void datesAreClampedToTheFormatsRange();
    void threadsThatCannotStartAreReported();
    void readFailureStopsAndIsTheCauseReported();
    void sameBytesForAnyNumberOfThreads();
    void failureWhileWritingKeepsTheOldArchive();
    void fileThatChangesWhileReadIsReported();
    void memoryStaysBounded();
};

// The archive of a small folder is pinned byte for byte: headers, extra fields, the order of the
// members, the deflate stream of compressible data cut into chunks, the central directory.
void TestZipWriter::archiveBytesArePinned() {
    const UtcZone utc;
    QTemporaryDir src, out;
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 5, 2), Qt::UTC);
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("TBFile/File/说明.txt"), ledgerText(300 * 1024 + 17)},
        {QStringLiteral("TBFile/Data/STZBPack.db"), QByteArray("db")},
        {QStringLiteral("empty.txt"), QByteArray()},
        {QStringLiteral("zeros.bin"), QByteArray(200 * 1024, '\0')},
    };
    for (const auto& [name, bytes] : files) {
        writeTestFile(src.filePath(name), bytes);
        setModified(src.filePath(name), when);
    }
    const QString archive = out.filePath(QStringLiteral("a.zip"));
    QString error;
    QVERIFY2(ZipArchive::zipFolder(src.path(), archive, &error), qPrintable(error));
    QCOMPARE(QFileInfo(archive).size(), qint64(39269));
    QCOMPARE(sha256(archive), QByteArray("35b8554c9aa4ec3e3207cb245fd10a36ad3954305b3a6abe716f7cccb26ec435"));

    // With the password, everything but the encrypted data (it starts with random bytes).
    const QString package = out.filePath(QStringLiteral("p.bFile"));
    {
        QFile part(package);
        QVERIFY(part.open(QIODevice::WriteOnly));
        QVERIFY2(ZipArchive::zipMembers(package, part.handle(),
                                        {{src.filePath(files[0].first), QStringLiteral("投标.SSK")},
                                         {src.filePath(files[1].first), QStringLiteral("SigInfo.txt")}},
                                        {6, QByteArray("s3cret")}, &error),
                 qPrintable(error));
    }
    QCOMPARE(QCryptographicHash::hash(withoutMemberData(package), QCryptographicHash::Sha256).toHex(),
             QByteArray("9bba80c61d6b8cf95c79375ff4406e7b65d3a2eb706ba51600d49abdc8fb507a"));
}

void TestZipWriter::moreThan65535Members_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("65 535: the count fits its field") << 65535;
    QTest::newRow("65 536") << 65536;
    QTest::newRow("70 000") << 70000;
}

// Empty and tiny files, more of them than the end record's 16-bit count holds: the zip64 end record
// and its locator carry the count, and every reader finds every member.
void TestZipWriter::moreThan65535Members() {
    QFETCH(int, count);
    QTemporaryDir src, out;
    for (int folder = 0; folder * 1000 < count; ++folder) {
        const QString dir = src.filePath(QStringLiteral("d%1").arg(folder, 2, 10, QLatin1Char('0')));
        QVERIFY(QDir().mkpath(dir));
        for (int i = folder * 1000; i < qMin(count, (folder + 1) * 1000); ++i) {
            QFile f(dir + QStringLiteral("/%1.txt").arg(i));
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (i % 7 == 0)
                f.write(QByteArray::number(i));
        }
    }
    const QString archive = out.filePath(QStringLiteral("many.bxFile"));
    QString error;
    QVERIFY2(ZipArchive::zipFolder(src.path(), archive, &error), qPrintable(error));
    const ReadBack back = readByPython(archive);
    QCOMPARE(back.members, qsizetype(count));
    QCOMPARE(back.counted, qsizetype(count));
    testedByTools(archive);
    const QString target = out.filePath(QStringLiteral("back"));
    QVERIFY2(ZipArchive::extract(archive, target, &error), qPrintable(error));
    QCOMPARE(filesBelow(target).size(), qsizetype(count));
}

void TestZipWriter::archivesPastFourGiB_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<qint64>("size");
    // Zeros at level 0 travel in stored blocks: the archive is as large as its content and 20 bytes
    // per chunk of 128 KiB. The first row's content (with the two small files) stays 64 KiB below
    // 3.75 GiB, its archive passes that by about 240 KiB.
    QTest::newRow("content just below 3.75 GiB, archive past it")
        << 0 << qint64(0xF0000000LL - 65536 - 300 * 1024 - 4);
    QTest::newRow("member past 4 GiB, deflated") << 6 << qint64(0x100000000LL + 1048576);
    QTest::newRow("member and archive past 4 GiB") << 0 << qint64(0x100000000LL + 1048576);
}

// Sizes and offsets past the classic 32-bit fields go into zip64 extra fields and the zip64 end
// record; every reader takes every member back whole.
void TestZipWriter::archivesPastFourGiB() {
#ifdef VELMORANT_ASAN
    QSKIP("Gigabytes through the instrumented writer take too long under the address sanitizer; the "
          "normal build runs this test");
#endif
    QFETCH(int, level);
    QFETCH(qint64, size);
    QTemporaryDir src, out;
    makeSparseZeros(src.filePath(QStringLiteral("a/big.bin")), size);
    writeTestFile(src.filePath(QStringLiteral("b/after.txt")), ledgerText(300 * 1024));
    writeTestFile(src.filePath(QStringLiteral("c.txt")), QByteArray("last"));
    const QString archive = out.filePath(QStringLiteral("big.bxFile"));
    QString error;
    QVERIFY2(ZipArchive::zipFolder(src.path(), archive, &error, {level, {}}), qPrintable(error));
    const ReadBack back = readByPython(archive);
    QCOMPARE(back.members, qsizetype(3));
    QCOMPARE(back.counted, qsizetype(3));
    QCOMPARE(back.bytes, size + 300 * 1024 + 4);
    testedByTools(archive);
}

void TestZipWriter::onlyRegularFilesAreArchived_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << QStringLiteral("fifo");
    QTest::newRow("link to a device") << QStringLiteral("device link");
    QTest::newRow("named pipe in the bid package") << QStringLiteral("package fifo");
}

// A named pipe would be read until some writer closes it, a device until its end: neither is
// archived. The export fails at once with the entry's name and the old archive stays.
void TestZipWriter::onlyRegularFilesAreArchived() {
    QFETCH(QString, kind);
    QTemporaryDir src, out;
    writeTestFile(src.filePath(QStringLiteral("File/a.pdf")), ledgerText(200 * 1024));
    const QString special = src.filePath(QStringLiteral("File/特殊"));
    if (kind == QStringLiteral("device link"))
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), special));
    else
        QCOMPARE(mkfifo(QFile::encodeName(special).constData(), 0600), 0);
    const QString archive = out.filePath(QStringLiteral("old.bxFile"));
    writeTestFile(archive, QByteArray("previous export"));

    auto zipped = std::async(std::launch::async, [&] {
        QString error;
        bool ok = false;
        if (kind == QStringLiteral("package fifo")) {
            QFile file(archive + QStringLiteral(".new"));
            if (file.open(QIODevice::WriteOnly))
                ok =
                    ZipArchive::zipMembers(file.fileName(), file.handle(),
                                           {{src.filePath(QStringLiteral("File/a.pdf")), QStringLiteral("a")},
                                            {special, QStringLiteral("b")}},
                                           {6, QByteArray("pw")}, &error);
        } else {
            ok = ZipArchive::zipFolder(src.path(), archive, &error);
        }
        return std::make_pair(ok, error);
    });
    const bool finished = zipped.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!finished) { // a writer end, closed at once, lets a reader stuck on the pipe go on
        const int fd = ::open(QFile::encodeName(special).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    const auto [ok, error] = zipped.get();
    QVERIFY2(finished, "the writer waited on the special file");
    QVERIFY(!ok);
    QVERIFY2(error.contains(QStringLiteral("特殊")), qPrintable(error));
    QCOMPARE(readTestFile(archive), QByteArray("previous export"));
}

void TestZipWriter::datesAreClampedToTheFormatsRange_data() {
    QTest::addColumn<QDateTime>("modified");
    QTest::addColumn<QDateTime>("stored");
    const QDateTime first(QDate(1980, 1, 1), QTime(0, 0, 0), Qt::UTC);
    const QDateTime last(QDate(2107, 12, 31), QTime(23, 59, 58), Qt::UTC);
    QTest::newRow("before 1980") << QDateTime(QDate(1979, 12, 31), QTime(23, 59, 59), Qt::UTC) << first;
    QTest::newRow("1970") << QDateTime(QDate(1970, 6, 1), QTime(12, 0, 0), Qt::UTC) << first;
    QTest::newRow("first day of 1980") << first << first;
    QTest::newRow("last of 2107") << last << last;
    QTest::newRow("2108") << QDateTime(QDate(2108, 1, 1), QTime(0, 0, 0), Qt::UTC) << last;
    QTest::newRow("2200") << QDateTime(QDate(2200, 7, 4), QTime(8, 30, 0), Qt::UTC) << last;
}

// The DOS date holds 1980 to 2107: times outside are stored as its first or last moment (as other
// writers do), never wrapped; the Unix time beside it stays within its 32 bits.
void TestZipWriter::datesAreClampedToTheFormatsRange() {
    QFETCH(QDateTime, modified);
    QFETCH(QDateTime, stored);
    const UtcZone utc;
    QTemporaryDir src, out;
    const QString file = src.filePath(QStringLiteral("f.txt"));
    writeTestFile(file, QByteArray("x"));
    setModified(file, modified);
    if (QFileInfo(file).lastModified() != modified)
        QSKIP("the file system does not keep this time");
    const QString archive = out.filePath(QStringLiteral("d.zip"));
    QVERIFY(ZipArchive::zipFolder(src.path(), archive));
    const QList<RawZip::Entry> entries = RawZip::readDirectory(archive);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].dosDate, RawZip::dosDate(stored));
    QCOMPARE(entries[0].dosTime, RawZip::dosTime(stored));
    const QByteArray zip = readTestFile(archive);
    const qsizetype ut = 30 + quint8(zip[26]); // the extended-time field follows the name
    QCOMPARE(zip.mid(ut, 5), QByteArray("UT\x05\x00\x01", 5));
    const quint32 unixTime = qFromLittleEndian<quint32>(zip.constData() + ut + 5);
    QCOMPARE(qint64(unixTime), qBound<qint64>(0, modified.toSecsSinceEpoch(), 0xFFFFFFFFLL));
}

// A worker thread that cannot be started (here: no address space left for its stack) makes the
// export fail with that cause; nothing is thrown and the old archive stays.
void TestZipWriter::threadsThatCannotStartAreReported() {
#ifdef VELMORANT_ASAN
    QSKIP("The address sanitizer reserves its shadow memory outside any address-space limit");
#endif
    QTemporaryDir src, out;
    writeTestFile(src.filePath(QStringLiteral("a.txt")), ledgerText(2 * 1024 * 1024));
    const QString archive = out.filePath(QStringLiteral("old.bxFile"));
    writeTestFile(archive, QByteArray("previous export"));
    qint64 vmKiB = 0;
    for (const QByteArray& line : readTestFile(QStringLiteral("/proc/self/status")).split('\n'))
        if (line.startsWith("VmSize:"))
            vmKiB = line.mid(7).trimmed().split(' ').value(0).toLongLong();
    QVERIFY(vmKiB > 0);

    // Threads get stacks of 64 MiB for this test; the limit leaves room for the small allocations
    // on the way (a few hundred KiB), none for such a stack.
    pthread_attr_t attributes;
    size_t stack = 0;
    QCOMPARE(pthread_getattr_default_np(&attributes), 0);
    pthread_attr_getstacksize(&attributes, &stack);
    QCOMPARE(pthread_attr_setstacksize(&attributes, 64 * 1024 * 1024), 0);
    QCOMPARE(pthread_setattr_default_np(&attributes), 0);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(vmKiB * 1024) + rlim_t(16 * 1024 * 1024);
    QCOMPARE(setrlimit(RLIMIT_AS, &tight), 0);
    bool ok = true;
    bool threw = false;
    QString error;
    try {
        ok = ZipArchive::zipFolder(src.path(), archive, &error);
    } catch (...) {
        threw = true;
    }
    QCOMPARE(setrlimit(RLIMIT_AS, &saved), 0);
    pthread_attr_setstacksize(&attributes, stack);
    pthread_setattr_default_np(&attributes);
    pthread_attr_destroy(&attributes);
    QVERIFY(!threw);
    QVERIFY(!ok);
    QVERIFY2(error.contains(QStringLiteral("线程")), qPrintable(error));
    QCOMPARE(readTestFile(archive), QByteArray("previous export"));
}

// When the input fails, the engine stops and says so: what it had read is not pushed on into a
// sink that fails meanwhile, whose failure would then hide the real cause.
void TestZipWriter::readFailureStopsAndIsTheCauseReported() {
    FailingDevice device(2 * ParallelDeflate::kChunkBytes + 1000);
    ParallelDeflate deflater(6, 4);
    const bool ok = deflater.run(device, [&](char*, qint64) {
        return !device.failed; // as a disk that fills up once the reading has failed
    });
    QVERIFY(!ok);
    QCOMPARE(int(deflater.failure()), int(ParallelDeflate::Failure::Read));
}

namespace {
QByteArray noise(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}
} // namespace

// Text, noise (as encrypted data: stored blocks), noise with a little order (as JPEG data: Huffman
// coding only) and their mixtures, in members small and large: the archive is the same byte for
// byte however many workers deflate it, and it reads back.
void TestZipWriter::sameBytesForAnyNumberOfThreads() {
    QTemporaryDir src, out;
    constexpr qsizetype chunk = ParallelDeflate::kChunkBytes;
    QByteArray jpegLike = noise(5 * chunk / 2, 11);
    for (qsizetype i = 0; i < jpegLike.size(); i += 33)
        jpegLike[i] = char(0xFF);
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("a.txt"), ledgerText(7 * chunk / 2)},
        {QStringLiteral("b.ssk"), noise(3 * chunk + 5, 3)},
        {QStringLiteral("c.jpg"), jpegLike},
        {QStringLiteral("d.bin"),
         ledgerText(chunk) + noise(chunk, 5) + jpegLike.left(chunk) + ledgerText(100)},
        {QStringLiteral("e.txt"), QByteArray("small")},
        {QStringLiteral("f.txt"), QByteArray()},
    };
    QList<DeflateZipWriter::File> members;
    for (const auto& [name, bytes] : files) {
        writeTestFile(src.filePath(name), bytes);
        members.append({src.filePath(name), name});
    }
    QByteArray first;
    for (const int threads : {1, 2, 3, 4, 8}) {
        const QString archive = out.filePath(QStringLiteral("t%1.zip").arg(threads));
        {
            QFile file(archive);
            QVERIFY(file.open(QIODevice::WriteOnly));
            DeflateZipWriter writer({}, 6, threads);
            QVERIFY(writer.open(file.handle()));
            QVERIFY2(writer.addFiles(members), qPrintable(writer.errorString()));
            QVERIFY(writer.close());
        }
        const QByteArray bytes = readTestFile(archive);
        if (first.isEmpty())
            first = bytes;
        QVERIFY2(bytes == first, qPrintable(QStringLiteral("%1 threads").arg(threads)));
    }
    const QString archive = out.filePath(QStringLiteral("t1.zip"));
    const ReadBack back = readByPython(archive);
    QCOMPARE(back.members, files.size());
    qint64 total = 0;
    for (const auto& file : files)
        total += file.second.size();
    QCOMPARE(back.bytes, total);
    const QString target = out.filePath(QStringLiteral("back"));
    QVERIFY(ZipArchive::extract(archive, target));
    for (const auto& [name, bytes] : files)
        QVERIFY2(readTestFile(target + QLatin1Char('/') + name) == bytes, qPrintable(name));
}

// The disk fills up (here: a file-size limit) with a good part of the archive written: the export
// fails with the cause, the old archive stays as it was and no part file is left beside it.
void TestZipWriter::failureWhileWritingKeepsTheOldArchive() {
    QTemporaryDir src, out;
    writeTestFile(src.filePath(QStringLiteral("File/a.pdf")), noise(3 * 1024 * 1024, 9));
    writeTestFile(src.filePath(QStringLiteral("File/b.pdf")), noise(2 * 1024 * 1024, 8));
    const QString archive = out.filePath(QStringLiteral("old.bxFile"));
    writeTestFile(archive, QByteArray("previous export"));

    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = 3 * 1024 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
    QString error;
    const bool ok = ZipArchive::zipFolder(src.path(), archive, &error);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!ok);
    QVERIFY2(error.contains(QStringLiteral("写入")), qPrintable(error));
    QCOMPARE(readTestFile(archive), QByteArray("previous export"));
    QCOMPARE(filesBelow(out.path()), QStringList{QStringLiteral("old.bxFile")});
}

// A file whose content does not match the size it had when it was opened (as one that grows or
// shrinks while it is read; a file under /proc says it is empty and is not) fails the archive.
void TestZipWriter::fileThatChangesWhileReadIsReported() {
    QTemporaryDir out;
    const QString status = QStringLiteral("/proc/self/status");
    if (QFileInfo(status).size() != 0)
        QSKIP("this system gives /proc files a size");
    QFile file(out.filePath(QStringLiteral("p.zip")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY(!ZipArchive::zipMembers(file.fileName(), file.handle(), {{status, QStringLiteral("status")}}, {},
                                    &error));
    QVERIFY2(error.contains(QStringLiteral("修改")) && error.contains(status), qPrintable(error));
}

namespace {
qint64 statusKiB(const QByteArray& field) {
    for (const QByteArray& line : readTestFile(QStringLiteral("/proc/self/status")).split('\n'))
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
} // namespace

// Reading outruns the compression of a long member (text from the page cache, deflated at level 9):
// only the chunks in flight are held, not what was read ahead.
void TestZipWriter::memoryStaysBounded() {
#ifdef VELMORANT_ASAN
    QSKIP("The address sanitizer holds freed memory in quarantine: the peak says nothing there");
#endif
    QTemporaryDir src, out;
    {
        const QByteArray text = ledgerText(8 * 1024 * 1024);
        QFile f(src.filePath(QStringLiteral("ledger.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 16; ++i)
            QCOMPARE(f.write(text), text.size());
    }
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        QSKIP("the peak of the resident memory cannot be reset here");
    clear.close();
    const qint64 before = statusKiB("VmRSS");
    QString error;
    QVERIFY2(ZipArchive::zipFolder(src.path(), out.filePath(QStringLiteral("z.zip")), &error, {9, {}}),
             qPrintable(error));
    const qint64 peak = statusKiB("VmHWM");
    QVERIFY2(peak - before < 48 * 1024,
             qPrintable(QStringLiteral("%1 KiB more at the peak").arg(peak - before)));
}

VELMORANT_TEST_MAIN(TestZipWriter)
#include "tst_zipwriter.moc"
