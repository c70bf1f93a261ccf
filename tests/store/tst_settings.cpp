/*
 * Checks how the settings file's name is derived from the executable's path, and how
 * loadFileSetInfo fills the shared globals rFileSetInfo and rKingSoftSet. Each test writes one
 * Velmorant.ini into the temporary folder and loads it. The tests together show that a missing
 * file, a missing key and an empty key each give different results. They also cover
 * case-insensitive section and key names, number parsing, GB18030 text, and InitFileSetInfo
 * finding the file beside the executable through ProgramFolder.
 */
#include "adapters/programfolder.h"
#include "store/settings.h"
#include "tests/support/adapters/tempfiles.h"
#include "tests/support/platform/testmain.h"

#include <QTemporaryDir>

// One folder serves every test, and write always uses the same file name, so each test replaces
// the file the previous test left.
class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Returns the written file's path, which the tests pass straight to loadFileSetInfo.
    QString write(const QByteArray& bytes) {
        return writeTestFile(dir.filePath(QStringLiteral("Velmorant.ini")), bytes);
    }

private Q_SLOTS:
    // Only the last suffix is replaced ("two dots" keeps ".test"), a dot in a folder name is not
    // taken for a suffix, and blanks around the path are trimmed.
    void settingsFileNamedAfterExecutable_data() {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("ini");
        QTest::newRow("no extension") << "/opt/v/Velmorant"
                                      << "/opt/v/Velmorant.ini";
        QTest::newRow("extension") << "/opt/v/Velmorant.exe"
                                   << "/opt/v/Velmorant.ini";
        QTest::newRow("dot in folder only") << "/opt/v.1/Velmorant"
                                            << "/opt/v.1/Velmorant.ini";
        QTest::newRow("two dots") << "/opt/v/Velmorant.test.exe"
                                  << "/opt/v/Velmorant.test.ini";
        QTest::newRow("surrounding blanks") << "  /opt/v/Velmorant  "
                                            << "/opt/v/Velmorant.ini";
    }
    void settingsFileNamedAfterExecutable() {
        QFETCH(QString, exe);
        QFETCH(QString, ini);
        QCOMPARE(settingsFileNameFor(exe), ini);
    }

    // With no file at all, only the width falls back to 400; every text, including the ones that
    // get defaults below, stays empty.
    void withoutFileOnlyTheWidthHasAValue() {
        loadFileSetInfo(dir.filePath("absent.ini"));
        QCOMPARE(rFileSetInfo.width, 400);
        QVERIFY(rFileSetInfo.MainName.isEmpty());
        QVERIFY(rFileSetInfo.CopyRight.isEmpty());
        QVERIFY(rKingSoftSet.serverName.isEmpty());
        QVERIFY(rKingSoftSet.providerName.isEmpty());
    }

    // Once a file exists, missing keys take their defaults, while a key present with an empty
    // value stays empty rather than taking one.
    void emptyKeyStaysEmptyMissingKeysTakeDefaults() {
        loadFileSetInfo(write("[MainFormSet]\nMainName=\n"));
        QVERIFY(rFileSetInfo.MainName.isEmpty());
        QCOMPARE(rFileSetInfo.width, 400);
        QCOMPARE(rKingSoftSet.serverName, QStringLiteral("0DADE507-64D6-4306-956A-2ED144FF0ED1"));
        QCOMPARE(rKingSoftSet.funcName, QStringLiteral("EncryptFileEx"));
        QCOMPARE(rKingSoftSet.version, QStringLiteral("6"));
        QCOMPARE(rKingSoftSet.CAType, QStringLiteral("1"));
        QCOMPARE(rKingSoftSet.providerName, QStringLiteral("e签盾"));
    }

    void fileWithoutMainNameGivesTheDefaultTitle() {
        loadFileSetInfo(write("[LableSet]\nwidth=250\n"));
        QCOMPARE(rFileSetInfo.MainName, QStringLiteral("投标文件制作工具"));
        QCOMPARE(rFileSetInfo.width, 250);
    }

    // "$FA" reads as hexadecimal 250; a word or an empty value leaves the default 400.
    void width_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("width");
        QTest::newRow("hex") << "0x190" << 400;
        QTest::newRow("dollar") << "$FA" << 250;
        QTest::newRow("word") << "abc" << 400;
        QTest::newRow("decimal") << "250" << 250;
        QTest::newRow("empty") << "" << 400;
    }
    void width() {
        QFETCH(QString, value);
        QFETCH(int, width);
        // The section and key are written in other letter cases than in the other tests, so the
        // loader must match names without regard to case.
        loadFileSetInfo(write("[lableset]\nWIDTH=" + value.toUtf8() + "\n"));
        QCOMPARE(rFileSetInfo.width, width);
    }

    // The file holds GB18030 bytes with CRLF line ends, so the loader must decode that encoding to
    // match the expected texts.
    void gb18030SettingsArriveIntact() {
        QByteArray gb;
        gb += "[MainFormSet]\r\nMainName=";
        gb += "\xCD\xB6\xB1\xEA\xB9\xA4\xBE\xDF"; // 投标工具
        gb += "\r\n[KingSoftSet]\r\nproviderName=e";
        gb += "\xC7\xA9\xB6\xDC"; // 签盾
        gb += "\r\n";
        loadFileSetInfo(write(gb));
        QCOMPARE(rFileSetInfo.MainName, QStringLiteral("投标工具"));
        QCOMPARE(rKingSoftSet.providerName, QStringLiteral("e签盾"));
    }

    // Velmorant.ini beside an executable named Velmorant in dir.path() is exactly the file write
    // creates.
    void initReadsTheFileBesideTheExecutable() {
        ProgramFolder::setPath(dir.path());
        ProgramFolder::setExecutableName(QStringLiteral("Velmorant"));
        write("[MainFormSet]\nCenterName=中心\n");
        InitFileSetInfo();
        QCOMPARE(rFileSetInfo.CenterName, QStringLiteral("中心"));
        // The program folder is cleared so no later code reads this temporary folder.
        ProgramFolder::setPath({});
    }
};

VELMORANT_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
