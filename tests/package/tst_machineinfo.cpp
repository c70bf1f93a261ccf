// Machine identifiers and the keyed scrambler the buyer's tool reads them with.

#include "adapters/machineid.h"
#include "package/machineinfo.h"
#include "package/packagesettings.h"
#include "store/datamodule.h"
#include "tests/support/adapters/tempfiles.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/dbrows.h"
#include "tests/support/store/programfixture.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {
// The key the buyer's tool reads the identifiers with when the settings name none.
const QString kDefaultKey = QStringLiteral("tavolimerk");
} // namespace

// Covers the scrambler's output format, identifier formatting, adapter selection from a
// kernel-style folder, and storing the values into project rows.
class TestMachineInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Loading settings from an empty path returns the keys to their defaults before each test.
    // keysFromSettings loads its own file.
    void init() { loadPackageSettings(QString()); }

    // The output is the start byte as two hex digits, then two hex digits for each input
    // character. "中文" with start 200 gives C8 and four more digits. The 17-character address gives
    // 2 + 34 = 36 digits, and empty input gives an empty string with no start byte.
    void scramblesKnownInputs_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one character") << "A"
                                       << "tavolimerk" << 0 << "0035";
        QTest::newRow("adapter address") << "00-1A-2B-3C-4D-5E"
                                         << "tavolimerk" << 0x7F << "7FDB6DEC71DE65FA58F740F7440E3D0652FA";
        QTest::newRow("identifier") << "0000ABCD-123456"
                                    << "tavolimerk" << 255 << "FF4415330C210A20015CE66DC183D762";
        QTest::newRow("key wraps after ten") << "abcdefghijk"
                                             << "tavolimerk" << 1 << "0116190A010A19ED33EE32E9";
        QTest::newRow("empty key is the default") << QStringLiteral("中文") << "" << 200 << "C8156D";
        QTest::newRow("one-character key") << "xyz"
                                           << "Z" << 16 << "10D216CA";
        QTest::newRow("empty input") << ""
                                     << "tavolimerk" << 5 << "";
    }
    void scramblesKnownInputs() {
        QFETCH(QString, input);
        QFETCH(QString, key);
        QFETCH(int, start);
        QFETCH(QString, expected);
        QCOMPARE(EncryptStr(input, key, start), expected);
    }

    // Without a start argument, EncryptStr picks a random start. Re-encrypting with the start read
    // from the first two digits must reproduce the text, so the output depends only on the input,
    // the key and the start.
    void randomStartByte() {
        const QString mac = QStringLiteral("00-1A-2B-3C-4D-5E");
        QSet<QString> seen;
        for (int i = 0; i < 64; ++i) {
            const QString text = EncryptStr(mac, kDefaultKey);
            QCOMPARE(text.size(), 36);
            QCOMPARE(text, EncryptStr(mac, kDefaultKey, text.left(2).toInt(nullptr, 16)));
            seen.insert(text);
        }
        // Across 64 runs more than one output must appear, so the start byte is not fixed.
        QVERIFY(seen.size() > 1);
        QVERIFY(EncryptStr(QString(), kDefaultKey).isEmpty());
    }

    void identifierForms() {
        // Addresses are uppercase hex bytes joined by dashes, and volume serials are eight
        // zero-padded hex digits.
        QCOMPARE(formatMacAddress(QByteArray::fromHex("001a2b3c4d5e")), QStringLiteral("00-1A-2B-3C-4D-5E"));
        QCOMPARE(formatVolumeSerial(0xABCD), QStringLiteral("0000ABCD"));
        // serialFromUuid joins the leading hex digits into one 32-bit value; "12" has too few
        // digits and gives no value.
        QCOMPARE(MachineId::serialFromUuid(QStringLiteral("ABCD-1234")), std::optional<quint32>(0xABCD1234));
        QCOMPARE(MachineId::serialFromUuid(QStringLiteral("0a1b2c3d-1111-2222-3333-444455556666")),
                 std::optional<quint32>(0x0A1B2C3D));
        QVERIFY(!MachineId::serialFromUuid(QStringLiteral("12")));
        QCOMPARE(cpuIdValue(0x000906EA, 0x00100800, 0x7FFAFBBF, 0xBFEBFBFF),
                 static_cast<qint32>(0x000906EAu ^ 0x800u ^ 0x7FFAFBBFu ^ 0xBFEBFBFFu));
        QVERIFY(cpuIdValue(0, 0, 0, 0x80000000u) < 0);

        // On this machine: the forms, whatever the values.
        QVERIFY(QRegularExpression(QStringLiteral(R"(\A([0-9A-F]{2}-){5}[0-9A-F]{2}\z|\A\z)"))
                    .match(GetMacAddress())
                    .hasMatch());
        QCOMPARE(GetCPUIDStr(), QString::number(GetCPUIDValue()));
        QVERIFY(QRegularExpression(QStringLiteral(R"(\A([0-9A-F]{8})?-?\d+\z)")).match(GetIDE()).hasMatch());
        QCOMPARE(GetIDE(), GetDiskSerial() + GetCPUIDStr());
    }

    // Physical adapters are preferred, in the kernel's order; the last one gives the address.
    void adapterAddresses() {
        // The temporary folder has one subfolder for each adapter, holding address and ifindex
        // files. A device subfolder marks a physical adapter.
        QTemporaryDir sys;
        const auto adapter = [&sys](const QString& name, const QByteArray& address, int index, bool device) {
            writeTestFile(sys.filePath(name + "/address"), address + "\n");
            writeTestFile(sys.filePath(name + "/ifindex"), QByteArray::number(index) + "\n");
            if (device)
                QDir().mkpath(sys.filePath(name + "/device"));
        };
        adapter(QStringLiteral("lo"), "00:00:00:00:00:00", 1, false);
        adapter(QStringLiteral("eth1"), "02:fc:00:00:00:02", 3, true);
        adapter(QStringLiteral("eth0"), "02:fc:00:00:00:01", 2, true);
        adapter(QStringLiteral("docker0"), "aa:bb:cc:dd:ee:ff", 9, false);
        // lo and docker0 have no device folder and are dropped. eth0 (ifindex 2) comes before eth1
        // (ifindex 3), even though eth1 was written first.
        QCOMPARE(
            MachineId::adapterAddresses(sys.path()),
            (QList<QByteArray>{QByteArray::fromHex("02fc00000001"), QByteArray::fromHex("02fc00000002")}));

        // With no physical adapter, br0's address is returned and lo's is not.
        QTemporaryDir virtualOnly;
        writeTestFile(virtualOnly.filePath("br0/address"), "aa:bb:cc:dd:ee:ff\n");
        writeTestFile(virtualOnly.filePath("lo/address"), "00:00:00:00:00:00\n");
        QCOMPARE(MachineId::adapterAddresses(virtualOnly.path()),
                 QList<QByteArray>{QByteArray::fromHex("aabbccddeeff")});
    }

    // The four values reach the open project's row, also under a name with a quote.
    void storedInProjectRow() {
        ProgramFixture program;
        sCurPrjName = QStringLiteral("华康's 项目");
        for (const QString& name : {sCurPrjName, QStringLiteral("其他项目")})
            QVERIFY(DM->ExcSQL(QStringLiteral("insert into tPrjBaseInfo(PrjName) values (?)"), {name}));
        QVERIFY(storeMachineInfo());
        const QList<QStringList> rows =
            dbRows(program.file(QStringLiteral("DB/SSTBBase.db")),
                   QStringLiteral("select PrjName,Mac,JMMac,IDE,JMIDE from tPrjBaseInfo"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][1], GetMacAddress());
        QCOMPARE(rows[0][3], GetIDE());
        // The scrambled identifier has 2 start digits plus 2 digits for each identifier character.
        QCOMPARE(rows[0][4].size(), 2 + 2 * rows[0][3].size());
        QCOMPARE(rows[0][4], EncryptStr(rows[0][3], kDefaultKey, rows[0][4].left(2).toInt(nullptr, 16)));
        QCOMPARE(rows[1], (QStringList{QStringLiteral("其他项目"), "", "", "", ""}));
    }

    // Both keys come from the settings.
    void keysFromSettings() {
        ProgramFixture program;
        program.writeFile(QStringLiteral("Velmorant.ini"),
                          QByteArray("[Package]\r\nMachineKey=Kx7-other\r\nScramblerKey=Dflt-9z\r\n"));
        loadPackageSettings(program.file(QStringLiteral("Velmorant.ini")));
        QCOMPARE(EncryptStr(QStringLiteral("AB"), QString(), 0),
                 EncryptStr(QStringLiteral("AB"), "Dflt-9z", 0));
        QVERIFY(EncryptStr(QStringLiteral("AB"), QString(), 0) !=
                EncryptStr(QStringLiteral("AB"), "QorvexMint", 0));

        sCurPrjName = QStringLiteral("项目");
        QVERIFY(DM->ExcSQL(QStringLiteral("insert into tPrjBaseInfo(PrjName) values (?)"), {sCurPrjName}));
        QVERIFY(storeMachineInfo());
        const QList<QStringList> rows = dbRows(program.file(QStringLiteral("DB/SSTBBase.db")),
                                               QStringLiteral("select IDE,JMIDE from tPrjBaseInfo"));
        QCOMPARE(rows[0][1], EncryptStr(rows[0][0], "Kx7-other", rows[0][1].left(2).toInt(nullptr, 16)));
    }
};

VELMORANT_TEST_MAIN(TestMachineInfo)
#include "tst_machineinfo.moc"
