/*
 * Tests ZipArchive's zipFolder, extract and ZipWriter, plus DeflateZipWriter and ParallelDeflate.
 * Results are checked against RawZip, which writes hand-made archives and reads central
 * directories raw, against the unzip command and against Python's zipfile. Extraction tests build
 * hostile, damaged or oversized archives. Where the directory alone shows the problem, they check
 * the refusal comes before the target exists. Limit tests set the free space through
 * FixedFreeSpace. Qt Test runs slots in the order declared, so readingLeavesTheLocaleAlone runs
 * first.
 */
#include "adapters/deflatezipwriter.h"
#include "adapters/paralleldeflate.h"
#include "adapters/textcodec.h"
#include "adapters/ziparchive.h"
#include "tests/support/adapters/coretestmain.h"
#include "tests/support/adapters/fixedfreespace.h"
#include "tests/support/adapters/rawzip.h"
#include "tests/support/adapters/tempfiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <clocale>
#include <zlib.h>

namespace {

// Parent folders are made first. A failed QVERIFY here returns from this helper only, so the
// failure is recorded while the caller carries on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed makes the same bytes on every run. Random bytes do not compress, so
    // compressed sizes stay close to the input.
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// True only when unzip ran to a normal exit with status 0 within a minute. A missing program fails
// waitForFinished.
bool unzipTool(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("unzip"), arguments);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class TestZipArchive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readingLeavesTheLocaleAlone();
    void writerLayoutReadByIndependentReaders();
    void extractsWhatWasWritten();
    void readsGbkAndUtf8Names();
    void readsNamesWrittenByInfoZip();
    void refusesHostileArchives_data();
    void refusesHostileArchives();
    void refusesMemberThroughExistingLinkInTarget_data();
    void refusesMemberThroughExistingLinkInTarget();
    void refusesDamagedArchive();
    void unpacksTheDirectoryItJudged_data();
    void unpacksTheDirectoryItJudged();
    void holdsUnpackingToTheLimits_data();
    void holdsUnpackingToTheLimits();
    void checksUnselectedMembersWhenAsked();
    void extractsSelectedMembersOnly();
    void skippedMembersAreNotRead();
    void zipFolderTakesRelativePaths();
    void zipFolderKeepsOldArchiveOnFailure();
    void zipFolderLeavesOutTheProgramsOwnEntries();
    void passphraseAndLevelForPackageWriter();
    void ownWriterReadBackWithThePasswordOnly_data();
    void ownWriterReadBackWithThePasswordOnly();
    void parallelDeflateReadBackByIndependentReaders_data();
    void parallelDeflateReadBackByIndependentReaders();
};

void TestZipArchive::writerLayoutReadByIndependentReaders() {
    QTemporaryDir src, out;
    // Six MiB and five bytes that do not compress make a member long enough for deflate to emit
    // several blocks.
    const QByteArray big = randomBytes(6 * 1024 * 1024 + 5); // several blocks, incompressible
    writeFile(src.filePath(QStringLiteral("TBFile/File/投标文件_标准.pdf")), big);
    writeFile(src.filePath(QStringLiteral("ZBFile/Data/SSZBPack.db")), QByteArray("db"));
    writeFile(src.filePath(QStringLiteral("ZBFile/File/it's 招标文件.txt")), QByteArray(1000, 'a'));
    writeFile(src.filePath(QStringLiteral("empty.txt")), QByteArray());
    QDir().mkpath(src.filePath(QStringLiteral("EmptyFolder")));
    // DOS time keeps seconds in steps of two, so an even second (02) round-trips exactly.
    const QDateTime stamp(QDate(2024, 3, 7), QTime(9, 5, 2));
    {
        QFile f(src.filePath(QStringLiteral("ZBFile/Data/SSZBPack.db")));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }

    const QString archive = out.filePath(QStringLiteral("项目.bxFile"));
    QString error;
    QVERIFY2(ZipArchive::zipFolder(src.path(), archive, &error), qPrintable(error));

    const QList<RawZip::Entry> entries = RawZip::readDirectory(archive);
    QStringList names;
    for (const RawZip::Entry& e : entries) {
        names.append(QString::fromUtf8(e.name));
        // zipFolder marks every name as UTF-8, deflates every member (method 8) and encrypts
        // nothing.
        QVERIFY2(e.utf8Flag(), e.name.constData());
        QCOMPARE(e.method, quint16(8));
        QVERIFY(!e.encrypted());
        if (e.name == "ZBFile/Data/SSZBPack.db") {
            QCOMPARE(e.dosDate, RawZip::dosDate(stamp));
            QCOMPARE(e.dosTime, RawZip::dosTime(stamp));
        }
    }
    names.sort();
    // Only files are listed, so EmptyFolder gets no entry. The names use '/' separators and are
    // decoded as UTF-8.
    QCOMPARE(names, filesBelow(src.path())); // no folder entries, '/' separators, UTF-8

    // The command-line unzip reads it back unchanged.
    QTemporaryDir back;
    QVERIFY(unzipTool({QStringLiteral("-q"), archive, QStringLiteral("-d"), back.path()}));
    QCOMPARE(filesBelow(back.path()), filesBelow(src.path()));
    QCOMPARE(readTestFile(back.filePath(QStringLiteral("TBFile/File/投标文件_标准.pdf"))), big);
    // No partly written ".<name>.part" file is left beside the finished archive.
    QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral(".项目.bxFile.part"))));
}

void TestZipArchive::extractsWhatWasWritten() {
    QTemporaryDir src, out;
    const QByteArray big = randomBytes(3 * 1024 * 1024);
    writeFile(src.filePath(QStringLiteral("a/b/大文件.bin")), big);
    writeFile(src.filePath(QStringLiteral("c.txt")), QByteArray("hello"));
    const QString archive = out.filePath(QStringLiteral("x.zip"));
    QVERIFY(ZipArchive::zipFolder(src.path(), archive));

    const QString target = out.filePath(QStringLiteral("target"));
    // A file already at the target must be replaced by the archive's member.
    writeFile(target + QStringLiteral("/c.txt"), QByteArray("old content, replaced"));
    QString error;
    QVERIFY2(ZipArchive::extract(archive, target, &error), qPrintable(error));
    QCOMPARE(readTestFile(target + QStringLiteral("/a/b/大文件.bin")), big);
    QCOMPARE(readTestFile(target + QStringLiteral("/c.txt")), QByteArray("hello"));
    // Times are compared in two-second steps, the resolution the archive stores.
    QCOMPARE(QFileInfo(target + QStringLiteral("/c.txt")).lastModified().toSecsSinceEpoch() / 2,
             QFileInfo(src.filePath(QStringLiteral("c.txt"))).lastModified().toSecsSinceEpoch() / 2);
}

// Reading leaves the process's locale as it is: setting it while other threads run is unsafe, and
// start-up sets it once. (First of the suite: no reading has happened before it.)
void TestZipArchive::readingLeavesTheLocaleAlone() {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("plain.zip"));
    RawZip::write(archive, {{"File/a.txt", "a", false}});
    // The locale is saved, set to "C" and read again after extract, so any change extract made to
    // it would show.
    const QByteArray before = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    QString error;
    const bool extracted = ZipArchive::extract(archive, dir.filePath(QStringLiteral("out")), &error);
    const QByteArray during = std::setlocale(LC_CTYPE, nullptr);
    // The saved locale is put back before the checks, so a failing check cannot leave the process
    // in "C".
    std::setlocale(LC_CTYPE, before.constData());
    QVERIFY2(extracted, qPrintable(error));
    QCOMPARE(during, QByteArray("C"));
}

void TestZipArchive::readsGbkAndUtf8Names() {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("gbk.zip"));
    // The third field of each member is the UTF-8 flag. The first two names are GB18030 bytes
    // without the flag, and the second uses a backslash separator.
    RawZip::write(archive, {{encodeGb18030(QStringLiteral("File/招标文件.pdf")), "gbk", false},
                            {encodeGb18030(QStringLiteral("Data\\SSZBPack.db")), "backslash", false},
                            {QStringLiteral("File/投标模板.doc").toUtf8(), "utf8", true},
                            // as Info-ZIP writes on Linux: UTF-8 without the flag
                            {QStringLiteral("File/评分办法.docx").toUtf8(), "unflagged utf8", false}});
    const QString target = dir.filePath(QStringLiteral("out"));
    QString error;
    QVERIFY2(ZipArchive::extract(archive, target, &error), qPrintable(error));
    // Every kind of name must come out as the same Unicode path, and the backslash becomes a
    // folder.
    QCOMPARE(filesBelow(target),
             QStringList({QStringLiteral("Data/SSZBPack.db"), QStringLiteral("File/投标模板.doc"),
                          QStringLiteral("File/招标文件.pdf"), QStringLiteral("File/评分办法.docx")}));
    QCOMPARE(readTestFile(target + QStringLiteral("/File/招标文件.pdf")), QByteArray("gbk"));
    QCOMPARE(readTestFile(target + QStringLiteral("/File/评分办法.docx")), QByteArray("unflagged utf8"));
}

void TestZipArchive::readsNamesWrittenByInfoZip() {
    QTemporaryDir src, dir;
    writeFile(src.filePath(QStringLiteral("File/招标文件.pdf")), QByteArray("pdf"));
    writeFile(src.filePath(QStringLiteral("Data/SSZBPack.db")), QByteArray("db"));
    const QString archive = dir.filePath(QStringLiteral("infozip.zip"));
    QProcess zip;
    zip.setWorkingDirectory(src.path());
    zip.setProcessEnvironment([] {
        auto env = QProcessEnvironment::systemEnvironment();
        // A UTF-8 locale makes zip store the names as UTF-8 bytes, which it writes without the
        // flag.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return env;
    }());
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-qr"), archive, QStringLiteral("File"), QStringLiteral("Data")});
    // waitForStarted fails when the program cannot be run, and the test is then skipped.
    if (!zip.waitForStarted())
        QSKIP("Info-ZIP's zip is not installed");
    QVERIFY(zip.waitForFinished(60000) && zip.exitCode() == 0);
    for (const RawZip::Entry& e : RawZip::readDirectory(archive))
        QVERIFY2(!e.utf8Flag(), e.name.constData()); // the case at hand: no flag

    const QString target = dir.filePath(QStringLiteral("out"));
    QString error;
    QVERIFY2(ZipArchive::extract(archive, target, &error), qPrintable(error));
    QCOMPARE(filesBelow(target),
             QStringList({QStringLiteral("Data/SSZBPack.db"), QStringLiteral("File/招标文件.pdf")}));
}

// Each row is one member with a name, its data and a Unix mode. For mode 0120777 (a link) the data
// is the link's target. The modes 0020644 and 0010644 mark a character device and a named pipe.
void TestZipArchive::refusesHostileArchives_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<quint32>("mode");
    QTest::newRow("parent") << QByteArray("../evil.txt") << QByteArray("x") << quint32(0100644);
    QTest::newRow("nested parent") << QByteArray("File/../../evil.txt") << QByteArray("x")
                                   << quint32(0100644);
    QTest::newRow("backslash parent") << QByteArray("..\\evil.txt") << QByteArray("x") << quint32(0100644);
    QTest::newRow("absolute") << QByteArray("/tmp/velmorant-evil.txt") << QByteArray("x") << quint32(0100644);
    QTest::newRow("drive") << QByteArray("C:/evil.txt") << QByteArray("x") << quint32(0100644);
    QTest::newRow("link out") << QByteArray("File/link") << QByteArray("../../outside") << quint32(0120777);
    QTest::newRow("absolute link") << QByteArray("File/link") << QByteArray("/etc") << quint32(0120777);
    QTest::newRow("device") << QByteArray("File/dev") << QByteArray() << quint32(0020644);
    QTest::newRow("named pipe") << QByteArray("File/pipe") << QByteArray() << quint32(0010644);
}

void TestZipArchive::refusesHostileArchives() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, data);
    QFETCH(quint32, mode);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("hostile.zip"));
    RawZip::Member first{"File/ok.txt", "fine", false};
    RawZip::Member bad{name, data, false};
    bad.unixMode = mode;
    // If the bad member had been made as a link, this member would be written through it.
    RawZip::Member after{"File/link/passwd", "overwrite", false};
    RawZip::write(archive, {first, bad, after});
    const QStringList before = filesBelow(dir.path());

    const QString target = dir.filePath(QStringLiteral("box/target"));
    QString error;
    // The harmless first member is not written either: the whole archive is refused.
    QVERIFY(!ZipArchive::extract(archive, target, &error));
    QVERIFY(!error.isEmpty());
    // The target folder is never even created.
    QVERIFY(!QFileInfo::exists(target)); // refused before anything was written
    QCOMPARE(filesBelow(dir.path()), before);
    // The absolute-path row must not have written its file outside the temporary folder.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/velmorant-evil.txt")));
}

void TestZipArchive::refusesMemberThroughExistingLinkInTarget_data() {
    QTest::addColumn<QByteArray>("member");
    QTest::newRow("file in the linked folder") << QByteArray("File/x.txt");
    QTest::newRow("folders made through the link") << QByteArray("File/sub/deeper/x.txt");
    QTest::newRow("folder entry through the link") << QByteArray("File/sub/");
    QTest::newRow("link deeper down") << QByteArray("Data/File/sub/x.txt");
}

// Two links inside the target point to the same outside folder, one at the top and one below Data.
// Extraction must not write through either.
void TestZipArchive::refusesMemberThroughExistingLinkInTarget() {
    QFETCH(QByteArray, member);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QDir().mkpath(target + QStringLiteral("/Data"));
    QDir().mkpath(outside);
    QVERIFY(QFile::link(outside, target + QStringLiteral("/File")));
    QVERIFY(QFile::link(outside, target + QStringLiteral("/Data/File")));
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    RawZip::write(archive, {{"ok.txt", "first", false}, {member, "x", false}});
    QString error;
    QVERIFY(!ZipArchive::extract(archive, target, &error));
    QVERIFY(!error.isEmpty());
    // The outside folder stays empty, with no files or folders made through a link.
    QVERIFY(QDir(outside).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("/ok.txt"))); // refused before anything was written
}

void TestZipArchive::refusesDamagedArchive() {
    QTemporaryDir dir;
    const QString notZip = dir.filePath(QStringLiteral("not.zip"));
    writeFile(notZip, QByteArray("this is no archive at all"));
    QString error;
    QVERIFY(!ZipArchive::extract(notZip, dir.filePath(QStringLiteral("t1")), &error));
    QVERIFY(!error.isEmpty());
    // An archive that does not exist fails too. No error text is asked for here.
    QVERIFY(!ZipArchive::extract(dir.filePath(QStringLiteral("missing.zip")),
                                 dir.filePath(QStringLiteral("t2"))));

    // A damaged member fails while extracting.
    QTemporaryDir src;
    writeFile(src.filePath(QStringLiteral("a.bin")), randomBytes(200000));
    const QString archive = dir.filePath(QStringLiteral("damaged.zip"));
    QVERIFY(ZipArchive::zipFolder(src.path(), archive));
    // A zipFolder archive is read in and damaged in place.
    QByteArray bytes = readTestFile(archive);
    // Bytes 100 to 1999 lie in the member's compressed data, past its short local header. The
    // central directory at the end stays intact, so the directory is read and the failure comes
    // while inflating.
    for (int i = 100; i < 2000; ++i)
        bytes[i] = char(~bytes[i]);
    writeFile(archive, bytes);
    QVERIFY(!ZipArchive::extract(archive, dir.filePath(QStringLiteral("t3"))));
}

namespace {
using ArchiveWriter = std::function<void(const QString& archive)>;
} // namespace
// Lets a std::function be a column of the data table.
Q_DECLARE_METATYPE(ArchiveWriter)

void TestZipArchive::unpacksTheDirectoryItJudged_data() {
    QTest::addColumn<ArchiveWriter>("write");
    QTest::addColumn<bool>("refused");
    // A small database and 16 MiB of deflated zeros. Hiding the big member is what the writer of
    // two directories is asked to do.
    const QList<RawZip::Member> hiding = {{"Data/SSZBPack.db", "db", false},
                                          RawZip::deflatedZeros("File/zeros.pdf", 16 << 20)};
    QTest::newRow("second directory lists a member the first hides")
        << ArchiveWriter([=](const QString& archive) { RawZip::writeTwoDirectories(archive, hiding, 1); })
        << true;
    QTest::newRow("end record libarchive rejects, so it reads the member headers")
        << ArchiveWriter([=](const QString& archive) {
               RawZip::writeTwoDirectories(archive, hiding, 1);
               QFile f(archive);
               // The fixed end-of-directory record is 22 bytes long and ends the file when it has
               // no comment, and bytes 4 to 5 of it hold the disk number. Writing 1 there makes
               // the record one that libarchive rejects, per the row's name.
               QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(f.size() - 22 + 4)); // its disk number
               QCOMPARE(f.write("\x01", 1), 1);
           })
        << true;
    QTest::newRow("member header names another file") << ArchiveWriter([](const QString& archive) {
        RawZip::Member m{"File/a.pdf", "pdf", false};
        // The member's local header carries a name other than the one in the directory.
        m.localName = QByteArray("File/b.pdf");
        RawZip::write(archive, {m});
    }) << true;
    QTest::newRow("member header gives another size") << ArchiveWriter([](const QString& archive) {
        RawZip::Member m = RawZip::deflatedZeros("File/zeros.pdf", 16 << 20);
        // The directory claims 1000 bytes while the local header claims 16 MiB.
        m.size = 1000;
        m.localSize = qint64(16) << 20;
        RawZip::write(archive, {m});
    }) << true;
    // libarchive turns '\' into '/' for an archive made on Windows and ends a folder with '/'.
    QTest::newRow("made on Windows, with a folder entry") << ArchiveWriter([](const QString& archive) {
        // A folder entry with a directory mode, followed by a member whose name uses a backslash.
        RawZip::Member folder{"File/", "", false};
        folder.unixMode = 0040755;
        RawZip::Member windows{"Data\\SSZBPack.db", "db", false};
        windows.madeBy = 20;
        RawZip::write(archive, {folder, windows});
    }) << false;
}

// The directory whose sizes are judged is the one libarchive unpacks: an archive whose members, as
// libarchive reads them, are not the ones its directory lists is refused before anything is written.
void TestZipArchive::unpacksTheDirectoryItJudged() {
    QFETCH(ArchiveWriter, write);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("p.zip"));
    write(archive);
    const QString target = dir.filePath(QStringLiteral("target"));
    // The grace allowance is set to 1 MiB, so the hidden 16 MiB member would pass the limits if it
    // were measured.
    ZipArchive::Limits limits;
    limits.graceBytes = 1 << 20;
    QString error;
    const bool extracted =
        ZipArchive::extract(archive, target, &error, {}, ZipArchive::Unselected::Skipped, limits);
    if (!refused) {
        QVERIFY2(extracted, qPrintable(error));
        QCOMPARE(filesBelow(target), QStringList{QStringLiteral("Data/SSZBPack.db")});
        return;
    }
    // The refusal gives one fixed message for every mismatch between directory and members.
    QCOMPARE(error, QStringLiteral("压缩文件已损坏：目录与成员不一致"));
    QVERIFY(!extracted);
    QVERIFY(!QFileInfo::exists(target));
}

namespace {

constexpr qint64 MiB = 1 << 20;

// Adds up the sizes of every file below the folder, hidden ones included, to measure what
// extraction wrote.
qint64 bytesBelow(const QString& folder) {
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

// Only the size in the directory changes while the data stays as it is, so the member unpacks to
// more than it claims.
RawZip::Member lyingAbout(RawZip::Member m, qint64 claimedSize) {
    m.size = claimedSize;
    return m;
}

struct LimitCase {
    QList<RawZip::Member> members;
    ZipArchive::Limits limits;
    QString error;                      // the reason given; empty: extracted
    bool beforeWriting = true;          // refused from the directory alone
    qint64 freeSpace = qint64(4) << 30; // what the target's file system has free
};

// Each case of holdsUnpackingToTheLimits by its row name. Small limits stand in for the defaults
// where the data would otherwise have to be large.
LimitCase limitCase(const QString& row) {
    LimitCase c;
    ZipArchive::Limits small;
    small.graceBytes = MiB;
    // Makes member File/<i> holding size bytes of deflated zeros.
    const auto zeros = [](int i, qint64 size) {
        return RawZip::deflatedZeros(QByteArray("File/") + QByteArray::number(i), size);
    };
    if (row == QStringLiteral("2 GiB of zeros")) {
        // With the default limits, 2 GiB of zeros are refused from the directory's size alone,
        // before anything is written.
        c.members = {{"Data/SSZBPack.db", "db", false}, RawZip::deflatedZeros("File/zeros.pdf", 2048 * MiB)};
        c.error = QStringLiteral("压缩文件成员解压后过大：File/zeros.pdf");
    } else if (row == QStringLiteral("mostly empty database")) {
        c.members = {RawZip::deflatedZeros("Data/SSZBPack.db", 8 * MiB)};
    } else if (row == QStringLiteral("member past the ratio, size hidden")) {
        // The real 64 MiB hides behind a claimed 1000 bytes, so the limit is found while
        // unpacking, not from the directory.
        c.members = {lyingAbout(RawZip::deflatedZeros("File/zeros.pdf", 64 * MiB), 1000)};
        c.limits = small;
        c.error = QStringLiteral("压缩文件成员解压后过大：File/zeros.pdf");
        c.beforeWriting = false;
    } else if (row == QStringLiteral("many members past the archive's ratio")) {
        // Eight members of 1 MiB make 8 MiB. Each member stays within the 4 MiB grace, but the
        // whole passes the archive's ratio, and this shows in the directory.
        for (int i = 0; i < 8; ++i)
            c.members.append(zeros(i, MiB));
        c.limits = small;
        c.limits.graceBytes = 4 * MiB;
        c.error = QStringLiteral("压缩文件解压后过大");
    } else if (row == QStringLiteral("many members past the archive's ratio, sizes hidden")) {
        // Each member stays within the grace, so only the whole is judged by its ratio; the
        // directory's sum stays within the grace too. The last member hides 3 MiB behind ten bytes:
        // the whole passes its bound inside it, before libarchive could find its size wrong.
        for (int i = 0; i < 3; ++i)
            c.members.append(zeros(i, MiB));
        // Three members of 1 MiB plus 10 claimed bytes sum to about 3 MiB in the directory, within
        // the 4 MiB grace. Unpacked, the real total reaches 6 MiB.
        c.members.append(lyingAbout(zeros(3, 3 * MiB), 10));
        c.limits.graceBytes = 4 * MiB;
        c.error = QStringLiteral("压缩文件解压后过大");
        c.beforeWriting = false;
    } else if (row == QStringLiteral("more than the disk holds")) {
        c.members = {{"File/a.pdf", randomBytes(64 * 1024), false}};
        // 64 KiB of random data is needed but only 32 KiB above keepFree is free, so the directory
        // alone shows it cannot fit.
        c.freeSpace = c.limits.keepFree + 32 * 1024;
        c.error = QStringLiteral("磁盘空间不足，无法解压文件");
    } else if (row == QStringLiteral("more than the disk holds, size hidden")) {
        // Only one MiB may be written; the member claims a kilobyte and unpacks to 256 MiB.
        c.members = {lyingAbout(RawZip::deflatedZeros("File/zeros.pdf", 256 * MiB), 1000)};
        // One MiB above keepFree is free, while the member claims 1000 bytes and really unpacks to
        // 256 MiB.
        c.freeSpace = c.limits.keepFree + MiB;
        c.error = QStringLiteral("磁盘空间不足，无法解压文件：File/zeros.pdf");
        c.beforeWriting = false;
    }
    return c;
}

} // namespace

void TestZipArchive::holdsUnpackingToTheLimits_data() {
    QTest::addColumn<int>("unused");
    for (const char* row :
         {"2 GiB of zeros", "mostly empty database", "member past the ratio, size hidden",
          "many members past the archive's ratio", "many members past the archive's ratio, sizes hidden",
          "more than the disk holds", "more than the disk holds, size hidden"})
        QTest::newRow(row) << 0;
}

void TestZipArchive::holdsUnpackingToTheLimits() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    const LimitCase c = limitCase(QString::fromLatin1(QTest::currentDataTag()));
    const QString archive = dir.filePath(QStringLiteral("p.zip"));
    RawZip::write(archive, c.members);
    // Deflated zeros stay small, so even the 2 GiB case makes an archive under 4 MiB.
    QVERIFY(QFileInfo(archive).size() < 4 * MiB);

    // Holds the free space that extract sees at c.freeSpace for the rest of this test.
    const FixedFreeSpace room(c.freeSpace);
    QString error;
    const bool extracted =
        ZipArchive::extract(archive, target, &error, {}, ZipArchive::Unselected::Skipped, c.limits);
    QCOMPARE(error, c.error);
    // extract succeeds exactly when the case expects no error.
    QCOMPARE(extracted, c.error.isEmpty());
    if (extracted) {
        QCOMPARE(bytesBelow(target), 8 * MiB);
        return;
    }
    if (c.beforeWriting)
        QVERIFY(!QFileInfo::exists(target));
    else // a member's data is cut off soon after it passes the limit
        QVERIFY2(bytesBelow(target) <= 6 * MiB, qPrintable(QString::number(bytesBelow(target))));
}

// A member that fails its check when read (here a wrong CRC) fails the extraction also when it is not
// extracted, as long as unselected members are checked.
void TestZipArchive::checksUnselectedMembersWhenAsked() {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("p.zip"));
    RawZip::Member bad{"File/a.pdf", "content", false};
    // A wrong CRC is only found when the member's data is read.
    bad.crc = 1234;
    RawZip::write(archive, {{"Data/SSZBPack.db", "db", false}, bad});
    const auto onlyData = [](const QString& m) { return m == QStringLiteral("Data/SSZBPack.db"); };
    QString error;
    // Only the database is selected, yet Checked reads the other member and fails on its CRC.
    QVERIFY(!ZipArchive::extract(archive, dir.filePath(QStringLiteral("checked")), &error, onlyData,
                                 ZipArchive::Unselected::Checked));
    QVERIFY(!error.isEmpty());
    // With Skipped the unselected bad member is never read, so extraction succeeds.
    QVERIFY(ZipArchive::extract(archive, dir.filePath(QStringLiteral("skipped")), nullptr, onlyData,
                                ZipArchive::Unselected::Skipped));
    // With no selection every member is extracted, so the bad one fails.
    QVERIFY(!ZipArchive::extract(archive, dir.filePath(QStringLiteral("all"))));
}

void TestZipArchive::extractsSelectedMembersOnly() {
    QTemporaryDir src, dir;
    writeFile(src.filePath(QStringLiteral("Data/SSZBPack.db")), QByteArray("db"));
    writeFile(src.filePath(QStringLiteral("File/big.pdf")), randomBytes(100000));
    const QString archive = dir.filePath(QStringLiteral("p.zip"));
    QVERIFY(ZipArchive::zipFolder(src.path(), archive));
    const QString target = dir.filePath(QStringLiteral("t"));
    // The predicate gets each member's path inside the archive, and only members it accepts are
    // written.
    QVERIFY(ZipArchive::extract(archive, target, nullptr,
                                [](const QString& m) { return m.startsWith(QStringLiteral("Data/")); }));
    QCOMPARE(filesBelow(target), QStringList{QStringLiteral("Data/SSZBPack.db")});
}

namespace {
// Bytes this process has read from files so far.
qint64 bytesRead() {
    // rchar counts every byte the process passed through read calls, whether or not it came from
    // disk. -1 means the count could not be read.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}
} // namespace

void TestZipArchive::skippedMembersAreNotRead() {
    QTemporaryDir src, dir;
    const int documents = 20;
    const qsizetype documentSize = 1536 * 1024;
    // Twenty documents of about 1.5 MiB of random bytes, around 30 MiB in all. Adding i makes each
    // size differ.
    for (int i = 0; i < documents; ++i)
        writeFile(src.filePath(QStringLiteral("File/%1.pdf").arg(i)), randomBytes(documentSize + i));
    writeFile(src.filePath(QStringLiteral("Data/SSZBPack.db")), QByteArray(300 * 1024, 'd'));
    const QString archive = dir.filePath(QStringLiteral("p.zip"));
    QVERIFY(ZipArchive::zipFolder(src.path(), archive));
    const qint64 archiveSize = QFileInfo(archive).size();

    const QString target = dir.filePath(QStringLiteral("t"));
    const qint64 before = bytesRead();
    QVERIFY(ZipArchive::extract(archive, target, nullptr,
                                [](const QString& m) { return m == QStringLiteral("Data/SSZBPack.db"); }));
    // Only reads made while extract runs are counted.
    const qint64 read = bytesRead() - before;
    QCOMPARE(readTestFile(target + QStringLiteral("/Data/SSZBPack.db")), QByteArray(300 * 1024, 'd'));
    // The headers, the central directory and the one member; not the documents' data.
    QVERIFY2(read < archiveSize / 8,
             qPrintable(QStringLiteral("%1 of %2 bytes read").arg(read).arg(archiveSize)));
}

void TestZipArchive::zipFolderTakesRelativePaths() {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("content/a/文件.txt")), QByteArray("a"));
    writeFile(dir.filePath(QStringLiteral("content/b.txt")), QByteArray("b"));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QString error;
    const bool zipped = ZipArchive::zipFolder(QStringLiteral("content"), QStringLiteral("out.zip"), &error);
    const bool zippedDotted =
        ZipArchive::zipFolder(QStringLiteral("./content/../content/a"), QStringLiteral("a.zip"), &error);
    QDir::setCurrent(previous);
    QVERIFY2(zipped && zippedDotted, qPrintable(error));

    QTemporaryDir back;
    QVERIFY(unzipTool({QStringLiteral("-q"), dir.filePath(QStringLiteral("out.zip")), QStringLiteral("-d"),
                       back.filePath(QStringLiteral("out"))}));
    QCOMPARE(filesBelow(back.filePath(QStringLiteral("out"))),
             (QStringList{QStringLiteral("a/文件.txt"), QStringLiteral("b.txt")}));
    QVERIFY(unzipTool({QStringLiteral("-q"), dir.filePath(QStringLiteral("a.zip")), QStringLiteral("-d"),
                       back.filePath(QStringLiteral("a"))}));
    QCOMPARE(filesBelow(back.filePath(QStringLiteral("a"))), QStringList{QStringLiteral("文件.txt")});
}

void TestZipArchive::zipFolderKeepsOldArchiveOnFailure() {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("old.zip"));
    writeFile(archive, QByteArray("previous export"));
    QString error;
    // A missing source folder fails with an error text.
    QVERIFY(!ZipArchive::zipFolder(dir.filePath(QStringLiteral("no such folder")), archive, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readTestFile(archive), QByteArray("previous export"));
    QCOMPARE(filesBelow(dir.path()), QStringList{QStringLiteral("old.zip")});
}

// Nothing of the program's own is packed, wherever it lies below the folder: a part being written
// (or left by a killed run), a work folder, a journal, any entry named ".velmorant-..." (a link of
// such a name too, which is not followed). Other hidden files are packed.
void TestZipArchive::zipFolderLeavesOutTheProgramsOwnEntries() {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("TBFile"));
    // These are packed, though some only resemble the program's own names: a different letter
    // after the prefix, no dash after it, or no leading dot. File/.hidden shows other hidden files
    // are packed.
    const QStringList packed = {QStringLiteral("Data/.velmorantX/b"), QStringLiteral("File/.hidden"),
                                QStringLiteral("File/.velmorant"), QStringLiteral("File/a.pdf"),
                                QStringLiteral("File/velmorant-Ab12Cd.part")};
    for (const QString& name : packed)
        writeFile(source + QLatin1Char('/') + name, name.toUtf8());
    for (const char* name :
         {"File/.velmorant-Ab12Cd.part", "Data/.velmorant-Xy34Zw.part",
          "File/.velmorant-work-Ab12Cd/sub/x.SSG", ".velmorant-journal-1/File/a.pdf", "File/.velmorant-"})
        writeFile(source + QLatin1Char('/') + QString::fromUtf8(name), "the program's own");
    // A link inside File points back at File under a name of the program's own, so following it
    // would loop.
    QVERIFY(QFile::link(source + QStringLiteral("/File"), source + QStringLiteral("/File/.velmorant-link")));
    const QString archive = dir.filePath(QStringLiteral("out.zip"));
    QString error;
    QVERIFY2(ZipArchive::zipFolder(source, archive, &error), qPrintable(error));

    QProcess zipinfo;
    // unzip -Z1 lists one member name per line.
    zipinfo.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    QVERIFY(zipinfo.waitForFinished(60000) && zipinfo.exitCode() == 0);
    QStringList members = QString::fromUtf8(zipinfo.readAllStandardOutput()).split(QLatin1Char('\n'));
    members.removeAll(QString());
    members.sort();
    QCOMPARE(members, packed);
}

void TestZipArchive::passphraseAndLevelForPackageWriter() {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("in/SigInfo.txt")), QByteArray("{\"code\":\"0\"}"));
    const QString archive = dir.filePath(QStringLiteral("p.bFile"));
    // The writer takes a compression level and a password.
    ZipArchive::ZipWriter writer({6, QByteArray("s3cret")});
    QVERIFY2(writer.open(archive), qPrintable(writer.errorString()));
    QVERIFY(writer.addFile(dir.filePath(QStringLiteral("in/SigInfo.txt")), QStringLiteral("SigInfo.txt")));
    QVERIFY(writer.close());
    const QList<RawZip::Entry> entries = RawZip::readDirectory(archive);
    QCOMPARE(entries.size(), 1);
    QVERIFY(entries[0].encrypted());
    // unzip with the same password must read the content back.
    QVERIFY(unzipTool({QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("s3cret"), archive,
                       QStringLiteral("-d"), dir.filePath(QStringLiteral("out"))}));
    QCOMPARE(readTestFile(dir.filePath(QStringLiteral("out/SigInfo.txt"))), QByteArray("{\"code\":\"0\"}"));

    // Level 12 is outside zlib's 0 to 9, so open fails and gives an error text.
    ZipArchive::ZipWriter bad({12, {}});
    QVERIFY(!bad.open(dir.filePath(QStringLiteral("bad.zip"))));
    QVERIFY(!bad.errorString().isEmpty());
}

namespace {
// Reads one member with Python's zipfile and returns its SHA-256; without a password it also
// inflates the stored stream itself, which must end with the final block exactly at its end.
QByteArray pythonSha256(const QString& archive, const QString& member, const QByteArray& password) {
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys,zipfile,hashlib,zlib,struct\n"
                                 "z=zipfile.ZipFile(sys.argv[1])\n"
                                 "i=z.getinfo(sys.argv[2])\n"
                                 "pwd=sys.argv[3].encode() or None\n"
                                 "data=z.read(i,pwd=pwd)\n"
                                 "if not pwd:\n"
                                 "  f=open(sys.argv[1],'rb')\n"
                                 "  f.seek(i.header_offset)\n"
                                 "  n,e=struct.unpack('<HH',f.read(30)[26:30])\n"
                                 "  f.seek(i.header_offset+30+n+e)\n"
                                 "  d=zlib.decompressobj(-15)\n"
                                 "  out=d.decompress(f.read(i.compress_size))\n"
                                 "  assert d.eof and not d.unused_data and out==data, 'stream'\n"
                                 "print(hashlib.sha256(data).hexdigest())"),
                  archive, member, QString::fromLatin1(password)});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return {};
    }
    return python.readAllStandardOutput().trimmed();
}
} // namespace

void TestZipArchive::ownWriterReadBackWithThePasswordOnly_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("encrypted") << QByteArray("s3cret");
    QTest::newRow("plain") << QByteArray();
}

// Two independent readers take the content back, with the password and only with it; the flags,
// times, CRCs and sizes in the central directory are the files' own.
void TestZipArchive::ownWriterReadBackWithThePasswordOnly() {
    QFETCH(QByteArray, password);
    QTemporaryDir dir;
    // 2.6 MB of random bytes followed by 400 KB of 'a' mixes stored-like and highly compressible
    // data in one member.
    const QByteArray big = randomBytes(2'600'000) + QByteArray(400'000, 'a');
    const QByteArray small("{\"code\":\"0\"}");
    const QString bigPath = dir.filePath(QStringLiteral("in/投标文件.SSK"));
    const QString smallPath = dir.filePath(QStringLiteral("in/SigInfo.txt"));
    writeFile(bigPath, big);
    writeFile(smallPath, small);
    // An even second, so the DOS time round-trips exactly.
    const QDateTime when(QDate(2026, 3, 14), QTime(15, 9, 26));
    for (const QString& path : {bigPath, smallPath}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    const QString byOwn = dir.filePath(QStringLiteral("b.bFile"));
    {
        QFile out(byOwn);
        QVERIFY(out.open(QIODevice::WriteOnly));
        DeflateZipWriter writer(password, 6);
        QVERIFY(writer.open(out.handle()));
        QVERIFY2(writer.addFile(bigPath, QStringLiteral("投标文件.SSK")), qPrintable(writer.errorString()));
        QVERIFY(writer.addFile(smallPath, QStringLiteral("SigInfo.txt")));
        QVERIFY(writer.close());
    }

    const QList<RawZip::Entry> actual = RawZip::readDirectory(byOwn);
    QCOMPARE(actual.size(), 2);
    // Bit 3 (sizes in a data descriptor) and bit 11 (UTF-8 names) are always set. Bit 0,
    // encrypted, is set only with a password.
    const quint16 flags = password.isEmpty() ? 0x0808 : 0x0809;
    for (const RawZip::Entry& e : actual) {
        QCOMPARE(e.flags, flags);
        QCOMPARE(e.method, quint16(8));
        QCOMPARE(e.dosDate, RawZip::dosDate(when));
        QCOMPARE(e.dosTime, RawZip::dosTime(when));
        // The upper 16 bits hold the Unix mode of a regular file, 0644.
        QCOMPARE(e.externalAttributes, quint32(0100644) << 16);
    }
    // Members are listed in the order they were added.
    QCOMPARE(actual[0].size, quint32(big.size()));
    QCOMPARE(actual[0].crc,
             quint32(crc32(0, reinterpret_cast<const Bytef*>(big.constData()), uInt(big.size()))));
    QCOMPARE(actual[1].size, quint32(small.size()));

    QStringList unzip = {QStringLiteral("-q"), byOwn, QStringLiteral("-d"),
                         dir.filePath(QStringLiteral("out"))};
    if (!password.isEmpty())
        unzip = QStringList{QStringLiteral("-P"), QString::fromLatin1(password)} + unzip;
    QVERIFY(unzipTool(unzip));
    QCOMPARE(readTestFile(dir.filePath(QStringLiteral("out/投标文件.SSK"))), big);
    QCOMPARE(readTestFile(dir.filePath(QStringLiteral("out/SigInfo.txt"))), small);
    // With a password, a wrong one must make unzip fail.
    if (!password.isEmpty())
        QVERIFY(!unzipTool({QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("wrong"), byOwn,
                            QStringLiteral("-d"), dir.filePath(QStringLiteral("wrong"))}));
    // Python reads the member back as well. Without a password it also checks the raw stream's
    // end.
    QCOMPARE(pythonSha256(byOwn, QStringLiteral("投标文件.SSK"), password),
             QCryptographicHash::hash(big, QCryptographicHash::Sha256).toHex());
}

void TestZipArchive::parallelDeflateReadBackByIndependentReaders_data() {
    constexpr qsizetype chunk = ParallelDeflate::kChunkBytes;
    // Numbered lines of mixed text compress well. The result is cut to exactly size bytes.
    const auto text = [](qsizetype size) {
        QByteArray t;
        for (int line = 0; t.size() < size; ++line)
            t += "第" + QByteArray::number(line) + "行：医用耗材 sterile gauze, lot " +
                 QByteArray::number(line * 7919 % 100003) + "\n";
        return t.left(size);
    };
    // Random letters of a 64-letter alphabet (six bits each: Huffman coding alone takes a quarter
    // off) whose last 16 KiB before every chunk boundary come again right after it: those only
    // shrink further when each chunk sees the chunk before it, and only inflate right from there.
    const auto matchesAcrossBoundaries = [&](int chunks) {
        constexpr qsizetype repeat = 16 * 1024;
        QByteArray data = randomBytes(chunks * chunk);
        for (char& c : data)
            c = char('0' + (uchar(c) & 63));
        // Copies the 16 KiB before each boundary k * chunk to just after it, so chunk k repeats
        // the end of chunk k - 1.
        for (int k = 1; k < chunks; ++k)
            std::copy_n(data.constData() + k * chunk - repeat, repeat, data.data() + k * chunk);
        return data;
    };
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qsizetype>("boundaryMatches"); // chunk boundaries with matches across them
    // The rows cover an empty member, one byte, exactly one chunk and one byte past it, and
    // several chunks of text, random bytes and cross-boundary matches.
    QTest::newRow("empty") << QByteArray() << qsizetype(0);
    QTest::newRow("one byte") << QByteArray("x") << qsizetype(0);
    QTest::newRow("one chunk") << text(chunk) << qsizetype(0);
    QTest::newRow("one chunk and a byte") << text(chunk + 1) << qsizetype(0);
    QTest::newRow("two chunks") << randomBytes(2 * chunk) << qsizetype(0);
    QTest::newRow("text of several chunks") << text(5 * chunk / 2 + 3) << qsizetype(0);
    QTest::newRow("random bytes of several chunks") << randomBytes(4 * chunk + 7) << qsizetype(0);
    // Six chunks have five boundaries between them.
    QTest::newRow("matches across chunk boundaries") << matchesAcrossBoundaries(6) << qsizetype(5);
}

// Members cut into chunks deflated on several threads read back byte for byte by Info-ZIP's unzip
// and Python's zipfile, whatever their size against the chunks, with and without a password.
void TestZipArchive::parallelDeflateReadBackByIndependentReaders() {
    QFETCH(QByteArray, content);
    QFETCH(qsizetype, boundaryMatches);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("m.bin"));
    writeFile(source, content);
    const QByteArray sha256 = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
    // Each content is written twice, once plain and once with a password.
    for (const QByteArray& password : {QByteArray(), QByteArray("s3cret")}) {
        const QString archive =
            dir.filePath(password.isEmpty() ? QStringLiteral("plain.zip") : QStringLiteral("crypt.zip"));
        {
            QFile out(archive);
            QVERIFY(out.open(QIODevice::WriteOnly));
            DeflateZipWriter writer(password, 6);
            QVERIFY(writer.open(out.handle()));
            QVERIFY2(writer.addFile(source, QStringLiteral("m.bin")), qPrintable(writer.errorString()));
            QVERIFY(writer.close());
        }
        const QList<RawZip::Entry> entries = RawZip::readDirectory(archive);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(qsizetype(entries[0].size), content.size());
        if (boundaryMatches > 0) {
            // With a password, the 12-byte encryption header is subtracted from the compressed
            // size.
            const qsizetype overhead = password.isEmpty() ? 0 : 12;
            // Huffman coding alone gives about 3/4 of the size. Each boundary must save at least
            // 3/4 of 12 KiB more, with 2048 bytes of slack. For six chunks of C bytes, the bound
            // is 4.5 * C + 2048 - 5 * 9216.
            QVERIFY2(qsizetype(entries[0].compressedSize) - overhead <
                         content.size() * 3 / 4 + 2048 - boundaryMatches * 12 * 1024 * 3 / 4,
                     "matches across chunk boundaries were not found");
        }

        QStringList unzipPassword = password.isEmpty()
                                        ? QStringList()
                                        : QStringList{QStringLiteral("-P"), QString::fromLatin1(password)};
        // unzip -t tests every member's data and CRC without writing.
        QVERIFY(unzipTool(unzipPassword + QStringList{QStringLiteral("-tq"), archive}));
        QProcess unzip;
        // unzip -p writes the member's bytes to standard output, which is compared with the
        // content.
        unzip.start(QStringLiteral("unzip"),
                    unzipPassword + QStringList{QStringLiteral("-p"), archive, QStringLiteral("m.bin")});
        QVERIFY(unzip.waitForFinished(60000));
        QCOMPARE(unzip.exitCode(), 0);
        QVERIFY(unzip.readAllStandardOutput() == content);
        QCOMPARE(pythonSha256(archive, QStringLiteral("m.bin"), password), sha256);
    }
}

VELMORANT_TEST_MAIN(TestZipArchive)
#include "tst_ziparchive.moc"
