/*
 * Tests IniFile's integer parsing, its case-insensitive section and key lookup, its decoding of
 * several text encodings, its dropping of enclosing quotes and its fallback when the file is
 * missing. It also tests how SingleInstance derives a title from an executable name and whether
 * its lock is exclusive. Every IniFile test writes the same settings.ini inside the temporary
 * folder held by the class.
 */
#include "adapters/inifile.h"
#include "adapters/singleinstance.h"
#include "adapters/textcodec.h"
#include "tests/support/adapters/coretestmain.h"
#include "tests/support/adapters/tempfiles.h"

#include <QStringEncoder>
#include <QTemporaryDir>

class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Each call overwrites the same path and returns it for the IniFile constructor.
    QString write(const QByteArray& bytes) {
        return writeTestFile(dir.filePath(QStringLiteral("settings.ini")), bytes);
    }

private Q_SLOTS:
    void integerRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << "250" << true << 250;
        QTest::newRow("signed") << "-12" << true << -12;
        // The hex value 0x190 is 1×256 + 9×16 = 400.
        QTest::newRow("0x") << "0x190" << true << 400;
        // The uppercase prefix is accepted too: 0xFF00 is 65280.
        QTest::newRow("0X") << "0XFF00" << true << 65280;
        // A leading $ also marks hex: $FF is 255.
        QTest::newRow("dollar") << "$FF" << true << 255;
        // A value above the qint32 maximum is kept as its 32 bits, so the parsed value is
        // negative.
        QTest::newRow("system colour") << "$FF00000F" << true << static_cast<int>(0xFF00000F);
        QTest::newRow("blanks") << "  42 " << true << 42;
        QTest::newRow("word") << "red" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        // A prefix with no digits after it fails.
        QTest::newRow("bare prefix") << "0x" << false << 0;
        QTest::newRow("decimal with letters") << "12ab" << false << 0;
        // A value that does not fit in 32 bits fails instead of wrapping.
        QTest::newRow("too large") << "99999999999" << false << 0;
    }
    void integerRules() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        qint32 parsed = 0;
        // The value is compared only when parsing succeeds, so what a failed parse writes is not
        // checked.
        QCOMPARE(IniFile::parseInteger(text, &parsed), ok);
        if (ok)
            QCOMPARE(parsed, value);
    }

    void sectionsAndKeysIgnoreCase() {
        // Lines end in CRLF or LF. Blanks around the = are trimmed, while the comma and the blanks
        // inside the value stay.
        const IniFile ini(
            write("[MainFormSet]\r\nMAINNAME = 投标工具 , 第二部分\r\n[lableset]\nWidth=0x190\n"));
        QVERIFY(ini.loaded());
        QCOMPARE(ini.readString("mainformset", "MainName", "x"), QStringLiteral("投标工具 , 第二部分"));
        // "LableSet" finds "[lableset]", and width is read as hex, giving 400.
        QCOMPARE(ini.readInteger("LableSet", "width", 1), 400);
        QCOMPARE(ini.readString("Missing", "key", "fallback"), QStringLiteral("fallback"));
    }

    void chineseTextInEveryEncoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral("[MainFormSet]\nCenterName=医用耗材采购电子投标\n");
        QTest::newRow("utf-8") << text.toUtf8();
        // These are the three UTF-8 byte-order-mark bytes placed before the text.
        QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("gb18030") << encodeGb18030(text);
        const auto utf16 = [&text](QStringConverter::Encoding encoding) {
            // WriteBom writes the byte-order mark, which lets the reader tell the two UTF-16 byte
            // orders apart.
            QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
            return QByteArray(encoder(text));
        };
        // what Notepad on Windows writes as "Unicode"
        QTest::newRow("utf-16 le with bom") << utf16(QStringConverter::Utf16LE);
        // The same text in big-endian order must decode the same.
        QTest::newRow("utf-16 be with bom") << utf16(QStringConverter::Utf16BE);
    }
    void chineseTextInEveryEncoding() {
        QFETCH(QByteArray, bytes);
        const IniFile ini(write(bytes));
        QCOMPARE(ini.readString("MainFormSet", "CenterName", {}), QStringLiteral("医用耗材采购电子投标"));
    }

    // As the platform's INI reader: quotes of one kind at both ends of the trimmed value are dropped.
    void quotesEnclosingTheValueAreDropped_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("double") << "\"投标文件制作工具\""
                                << "投标文件制作工具";
        QTest::newRow("single") << "'投标文件制作工具'"
                                << "投标文件制作工具";
        QTest::newRow("blanks inside kept") << "  \" 医用 耗材 \"  "
                                            << " 医用 耗材 ";
        QTest::newRow("empty quotes") << "\"\""
                                      << "";
        QTest::newRow("lone quote") << "\""
                                    << "\"";
        QTest::newRow("different quotes") << "\"工具'"
                                          << "\"工具'";
        QTest::newRow("quote at one end") << "工具\""
                                          << "工具\"";
        QTest::newRow("quotes inside") << "他说\"好\"了"
                                       << "他说\"好\"了";
        // Only the outermost pair of quotes is dropped; the inner quotes stay.
        QTest::newRow("outer pair only") << "\"a\" \"b\""
                                         << "a\" \"b";
    }
    void quotesEnclosingTheValueAreDropped() {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        const IniFile ini(write(
            QStringLiteral("[MainFormSet]\nMainName=%1\n[LableSet]\nwidth='0x190'\n").arg(stored).toUtf8()));
        QCOMPARE(ini.readString("MainFormSet", "MainName", "x"), read);
        QCOMPARE(ini.readInteger("LableSet", "width", 1), 400);
    }

    void missingFileIsNotLoaded() {
        const IniFile ini(dir.filePath("absent.ini"));
        QVERIFY(!ini.loaded());
        // When the file cannot be loaded, every read returns the given default.
        QCOMPARE(ini.readInteger("LableSet", "width", 400), 400);
    }

    void singleInstanceTitle_data() {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "Velmorant"
                               << "Velmorant";
        QTest::newRow("windows name") << "Velmorant.exe"
                                      << "Velmorant";
        // Everything from the first dot on is dropped, and the rest is lowercased except for the
        // first letter.
        QTest::newRow("upper case, two dots") << "VELMORANT.Test.exe"
                                              << "Velmorant";
        // The folder part of the path is dropped, and the digit stays part of the title.
        QTest::newRow("with folder") << "/opt/app/Velmorant2"
                                     << "Velmorant2";
        // The first letter keeps its case: lowercase "v" stays lowercase.
        QTest::newRow("first letter kept") << "vELMORANT"
                                           << "velmorant";
    }
    void singleInstanceTitle() {
        QFETCH(QString, exe);
        QFETCH(QString, title);
        QCOMPARE(SingleInstance::defaultTitle(exe), title);
    }

    void singleInstanceLockIsExclusivePerName() {
        // The process ID in the name keeps concurrent test runs from sharing a lock.
        const QString name = QStringLiteral("VelmorantTest%1").arg(QCoreApplication::applicationPid());
        SingleInstance first(name);
        QVERIFY(first.acquired());
        SingleInstance second(name);
        // A second lock of the same name is refused, even within this same process.
        QVERIFY(!second.acquired());
        SingleInstance other(name + QStringLiteral("2"));
        // A lock under a different name does not depend on the first one.
        QVERIFY(other.acquired());
    }
};

VELMORANT_TEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
