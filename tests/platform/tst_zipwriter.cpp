#include "platform/ziparchive.h"
#include "tests/support/rawzip.h"
#include "tests/support/tempfiles.h"
#include "tests/support/testmain.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QTemporaryDir>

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

} // namespace

class TestZipWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void archiveBytesArePinned();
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

VELMORANT_TEST_MAIN(TestZipWriter)
#include "tst_zipwriter.moc"
