#include "adapters/deflatezipwriter.h"
#include "adapters/paralleldeflate.h"
#include "adapters/ziparchive.h"
#include "tests/support/adapters/coretestmain.h"
#include "tests/support/adapters/rawzip.h"
#include "tests/support/adapters/tempfiles.h"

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

// bsdtar reads the archive from a pipe, as a stream: it cannot seek to the central directory and
// goes by the local headers and data descriptors alone (a zip64 member needs the zip64 extra field
// in its local header and 8-byte sizes in its descriptor, or the next member is lost or damaged).
// It checks every member's CRC; the members' names and the bytes of all their contents come back.
struct Streamed {
    QStringList names;
    qint64 bytes = -1;
};

Streamed readAsStream(const QString& archive) {
    if (QStandardPaths::findExecutable(QStringLiteral("bsdtar")).isEmpty()) {
        qWarning("bsdtar is missing (libarchive-tools, installed by scripts/setup.sh)");
        return {};
    }
    QProcess shell;
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("set -o pipefail; cat \"$1\" | bsdtar -xvOf - | wc -c"),
                 QStringLiteral("bash"), archive});
    if (!shell.waitForFinished(600000) || shell.exitCode() != 0) {
        qWarning("%s", shell.readAllStandardError().right(2000).constData());
        return {};
    }
    Streamed back;
    for (const QString& line : QString::fromUtf8(shell.readAllStandardError()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("x ")))
            back.names.append(line.mid(2));
    back.bytes = shell.readAllStandardOutput().trimmed().toLongLong();
    return back;
}

// Per member: the version that made it and the version needed to extract it, as its central record
// says, the version needed as its local header says, and whether any of its sizes or its offset
// needs zip64 records.
struct Versions {
    int madeBy = -1;
    int needed = -1;
    int neededLocally = -1;
    bool zip64 = false;
};

QList<Versions> readVersions(const QString& archive) {
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import struct,sys,zipfile\n"
                                 "f=open(sys.argv[1],'rb')\n"
                                 "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                 "  f.seek(i.header_offset)\n"
                                 "  local=struct.unpack('<H',f.read(6)[4:6])[0]\n"
                                 "  big=max(i.file_size,i.compress_size,i.header_offset)>=0xFFFFFFFF\n"
                                 "  print(i.create_version,i.extract_version,local,int(big))"),
                  archive});
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return {};
    }
    QList<Versions> members;
    for (const QByteArray& line : python.readAllStandardOutput().trimmed().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        members.append({f.value(0).toInt(), f.value(1).toInt(), f.value(2).toInt(), f.value(3) == "1"});
    }
    return members;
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
    void memberOutgrowingItsSizeFieldsIsRefused();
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
    QCOMPARE(sha256(archive), QByteArray("9303f44cd159301d75c22478ebfa51c77c12a03ca07a68fe82905b577dafbd36"));

    // With the password, everything but the encrypted data (it starts with random bytes).
    const QString package = out.filePath(QStringLiteral("p.bFile"));
    {
        QFile part(package);
        QVERIFY(part.open(QIODevice::WriteOnly));
        QVERIFY2(ZipArchive::zipMembers(part.handle(),
                                        {{src.filePath(files[0].first), QStringLiteral("投标.SSK")},
                                         {src.filePath(files[1].first), QStringLiteral("SigInfo.txt")}},
                                        {6, QByteArray("s3cret")}, &error),
                 qPrintable(error));
    }
    QCOMPARE(QCryptographicHash::hash(withoutMemberData(package), QCryptographicHash::Sha256).toHex(),
             QByteArray("14abd7cf1e63872ddb4dc4be795d3d07d73559f102f4e3ba207f7b08fa59b097"));
}

void TestZipWriter::moreThan65535Members_data() {
    QTest::addColumn<int>("count");
#ifdef VELMORANT_ASAN
    // Memory errors show with a few thousand members as with seventy thousand, and each count past
    // the 16-bit field would take the instrumented writer and reader minutes on a busy machine; the
    // normal build checks the counts around the field's limit.
    QTest::newRow("3 000") << 3000;
#else
    QTest::newRow("65 535: the count fits its field") << 65535;
    QTest::newRow("65 536") << 65536;
    QTest::newRow("70 000") << 70000;
#endif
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
    auto python = std::async(std::launch::async, readByPython, archive); // beside the other readers
    testedByTools(archive);
    const ReadBack back = python.get();
    QCOMPARE(back.members, qsizetype(count));
    QCOMPARE(back.counted, qsizetype(count));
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
    // Its content fits 32 bits, its stored blocks do not: only the worst case reckoned before the
    // data sends its sizes into zip64 fields.
    QTest::newRow("member below 4 GiB that takes more in stored blocks")
        << 0 << qint64(0x100000000LL - 100000);
}

// Sizes and offsets past the classic 32-bit fields go into zip64 extra fields and the zip64 end
// record; every reader takes every member back whole, also one that reads the archive as a stream.
// A member with zip64 records says so by the version needed to extract it, in its local header as
// in its central record, and the writer's version covers it.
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
    // The readers read side by side: on a busy machine each gets a share of the cores.
    auto python = std::async(std::launch::async, readByPython, archive);
    auto stream = std::async(std::launch::async, readAsStream, archive);
    auto versioned = std::async(std::launch::async, readVersions, archive);
    testedByTools(archive);
    const ReadBack back = python.get();
    QCOMPARE(back.members, qsizetype(3));
    QCOMPARE(back.counted, qsizetype(3));
    QCOMPARE(back.bytes, size + 300 * 1024 + 4);
    const Streamed streamed = stream.get();
    QCOMPARE(streamed.names, (QStringList{QStringLiteral("a/big.bin"), QStringLiteral("b/after.txt"),
                                          QStringLiteral("c.txt")}));
    QCOMPARE(streamed.bytes, size + 300 * 1024 + 4);
    const QList<Versions> versions = versioned.get();
    QCOMPARE(versions.size(), 3);
    for (const Versions& member : versions) {
        QCOMPARE(member.needed, member.zip64 ? 45 : 20);
        QCOMPARE(member.neededLocally, member.needed);
        QCOMPARE(member.madeBy, 45);
    }
}

// Should a member take more than the worst case the writer reckoned with when it chose 32-bit size
// fields, it is refused with its name, not written with cut sizes.
void TestZipWriter::memberOutgrowingItsSizeFieldsIsRefused() {
#ifdef VELMORANT_ASAN
    QSKIP("Gigabytes through the instrumented writer take too long under the address sanitizer; the "
          "normal build runs this test");
#endif
    QTemporaryDir src, out;
    const QString source = src.filePath(QStringLiteral("big.bin"));
    makeSparseZeros(source, 0x100000000LL - 100000);
    QFile file(out.filePath(QStringLiteral("z.zip")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    DeflateZipWriter writer({}, 0);
    writer.setCompressedBound([](qint64 size, bool) { return size; }); // stored blocks add more
    QVERIFY(writer.open(file.handle()));
    QVERIFY(!writer.addFile(source, QStringLiteral("big.bin")));
    QCOMPARE(writer.errorString(), QStringLiteral("文件压缩后过大，无法记录其大小：") + source);
}

void TestZipWriter::onlyRegularFilesAreArchived_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << QStringLiteral("fifo");
    QTest::newRow("link to a device") << QStringLiteral("device link");
    QTest::newRow("link to a folder") << QStringLiteral("folder link");
    QTest::newRow("broken link") << QStringLiteral("broken link");
    QTest::newRow("named pipe in the bid package") << QStringLiteral("package fifo");
}

// A named pipe would be read until some writer closes it, a device until its end: neither is
// archived. A link to a folder is not followed, nor left out as if it were not there; a broken link
// points to nothing to archive. The export fails at once with the entry's name and the old archive
// stays.
void TestZipWriter::onlyRegularFilesAreArchived() {
    QFETCH(QString, kind);
    QTemporaryDir src, out;
    writeTestFile(src.filePath(QStringLiteral("File/a.pdf")), ledgerText(200 * 1024));
    const QString special = src.filePath(QStringLiteral("File/特殊"));
    writeTestFile(src.filePath(QStringLiteral("Other/b.pdf")), QByteArray("b"));
    if (kind == QStringLiteral("device link"))
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), special));
    else if (kind == QStringLiteral("folder link"))
        QVERIFY(QFile::link(src.filePath(QStringLiteral("Other")), special));
    else if (kind == QStringLiteral("broken link"))
        QVERIFY(QFile::link(src.filePath(QStringLiteral("gone")), special));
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
                    ZipArchive::zipMembers(file.handle(),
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
    QCOMPARE(error, QStringLiteral("不是普通文件，无法压缩：") + special);
    QCOMPARE(readTestFile(archive), QByteArray("previous export"));

    // The writer itself, handed the entry, refuses it in the same words.
    QFile direct(out.filePath(QStringLiteral("direct.zip")));
    QVERIFY(direct.open(QIODevice::WriteOnly));
    DeflateZipWriter writer({}, 6);
    QVERIFY(writer.open(direct.handle()));
    QVERIFY(!writer.addFile(special, QStringLiteral("b")));
    QCOMPARE(writer.errorString(), QStringLiteral("不是普通文件，无法压缩：") + special);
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
    QVERIFY(!ZipArchive::zipMembers(file.handle(), {{status, QStringLiteral("status")}}, {}, &error));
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
