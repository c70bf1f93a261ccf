// "生成" in the main window: the checks with their red lines, the machine identifiers, the save
// dialog, and the bid package read back by an independent reader.

#include "package/bidpackagewriter.h"
#include "package/machineinfo.h"
#include "package/packagesettings.h"
#include "platform/components.h"
#include "platform/spapplication.h"
#include "signing/frmsm.h"
#include "tests/signing/bidfixture.h"
#include "tests/support/adapters/unwritable.h"
#include "tests/support/adapters/whenshown.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/dbrows.h"
#include "tests/support/workspace/mainwindowfixture.h"
#include "ui/frmwaitform.h"
#include "workspace/frmmain.h"

#include <QScopeGuard>
#include <QTextBlock>
#include <QTextEdit>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

using namespace BidFixture;

namespace {
const QString kProject = QStringLiteral("市医院's 耗材项目");
const QString kPassword = QStringLiteral("!~#=-qwxyzhkpmsn;?:ccdjo");
const QString kRefused = QStringLiteral("检查投标文件未通过，不允许生成投标文件，请修改投标文件后再生成");
const QString kRenamed = QStringLiteral("演示医疗器械有限公司_SRMYY-2025-HC-017-01_投标文件.pdf");

// Uses lstat, so a symbolic link reports its own mode and not its target's. Masking with 07777
// keeps the permission, setuid, setgid and sticky bits and drops the file-type bits. A missing
// path gives 0. For example, a regular file saved under umask 022 gives 0644.
uint modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The pane's lines, failures marked with a leading "!" (red).
QStringList paneLines(QTextEdit* pane) {
    // A QTextDocument always holds at least one block. Without the isEmpty check, an empty pane
    // would come back as one empty string, not as the empty list that cancelClearsThePane and
    // refusalsBeforeTheChecks expect.
    QStringList lines;
    if (pane->document()->isEmpty())
        return lines;
    for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next()) {
        // Only the first fragment of each block is examined, so a line counts as red when its
        // opening run is red, whatever colours follow in it.
        const QTextCharFormat format = block.begin().fragment().charFormat();
        // Requiring the property to be set means only an explicitly chosen foreground of exactly
        // 255,0,0 marks a failure; any other colour, or no colour at all, gives a plain line.
        const bool red = format.hasProperty(QTextFormat::ForegroundBrush) &&
                         format.foreground().color() == QColor(255, 0, 0);
        lines.append((red ? QStringLiteral("!") : QString()) + block.text());
    }
    return lines;
}
} // namespace

// Each test gets a fresh main-window fixture and output folder from init, which cleanup destroys.
// The signing services object lives for the whole suite and is only reset between tests.
class TestGenerate : public QObject {
    Q_OBJECT

    SigningStandIns m_services;
    std::unique_ptr<MainWindowFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_out;

    // The base database, where the project's row, identifiers and file list live.
    QString base() const { return m_fixture->file(QStringLiteral("DB/SSTBBase.db")); }
    // The staging database that the writer fills with this project's rows before packaging.
    QString pack() const { return m_fixture->file(QStringLiteral("DB/SSTBPack.db")); }
    // The space and the Chinese characters in this name reach the package's members: the envelope
    // is expected as "投标 包.SSK".
    QString packagePath() const { return m_out->filePath(QStringLiteral("投标 包.bFile")); }

    // "生成" with the package path answered in the save dialog and, when the run gets as far as the
    // login, the login at the first poll.
    QStringList generate(const QString& packageFile, bool login = false) {
        // The file name and the TfrmSM hook must be queued before the click, because the whole
        // run, dialogs included, completes inside click(), and the pane is read only afterwards.
        TfrmMain* frm = m_fixture->showWindow();
        // With an empty packageFile no answer is queued for the save dialog; cancelClearsThePane
        // relies on this to get a cancelled save.
        if (!packageFile.isEmpty())
            scriptedDialogs().setNextFileName(packageFile);
        if (login)
            whenShown<TfrmSM>([](TfrmSM* window) { window->tmr1Timer(); });
        frm->btnsc->click();
        return paneLines(frm->redtDB);
    }
    // Files left in the output folder besides the package.
    QStringList leftovers() const {
        // Hidden is included so that dot-prefixed leftovers, such as a half-written ".part" file,
        // are counted. Only files are listed, so a leftover folder does not show here.
        QStringList names = QDir(m_out->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QFileInfo(packagePath()).fileName());
        return names;
    }

private Q_SLOTS:
    // Every test talks to these services, so a failure here stops the suite before any test runs.
    void initTestCase() { QVERIFY2(m_services.listening(), "port 7688 is taken"); }
    void init() {
        // The fixture comes first, because the steps below, such as createProject, work on the
        // program folder it sets up.
        m_fixture = std::make_unique<MainWindowFixture>(kProject);
        m_out = std::make_unique<QTemporaryDir>();
        m_services.reset();
        loadPackageSettings(QString());
        createProject(kProject);
        // The scripted dialogs are cleared last, so the texts and counts each test checks come
        // from that test's own actions.
        scriptedDialogs().clear();
    }
    void cleanup() {
        // The window fixture is dropped before the output folder, so the window is gone before the
        // folder it may have written into is deleted.
        m_fixture.reset();
        m_out.reset();
    }

    // Each fault names one check to break. The expected lines are the red lines that fall between
    // the opening line and kRefused.
    void eachCheckFailsWithItsRedLine_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty field") << "field" << QStringList{QStringLiteral("![交货期]不能为空")};
        QTest::newRow("not imported") << "import" << QStringList{QStringLiteral("!尚未导入投标文件")};
        QTest::newRow("file gone") << "gone" << QStringList{QStringLiteral("!未找到导入的投标文件")};
        QTest::newRow("not sealed") << "seal" << QStringList{QStringLiteral("!投标文件尚未签章")};
        QTest::newRow("no price field") << "price field" << QStringList{QStringLiteral("!未发现投标报价项")};
        QTest::newRow("price not a number")
            << "price"
            << QStringList{QStringLiteral("!投标报价项格式填写不正确，请重新填写"),
                           QStringLiteral(
                               "![投标总价（元）]此项为投标报价项只限填写整数和小数，填写有误，请重新填写")};
    }
    void eachCheckFailsWithItsRedLine() {
        QFETCH(QString, fault);
        QFETCH(QStringList, lines);
        // "import" skips the import altogether; "seal" imports the document without its seal;
        // every other fault imports a sealed document.
        if (fault != "import")
            importBidDocument(fault != "seal");
        // Only the "price" fault enters a price with a thousands comma, which fails the number
        // check. The other faults enter " 1250.50 ", so a price with surrounding spaces is shown
        // to pass.
        fillBidOpening(fault == "price" ? QStringLiteral("1,250.50") : QStringLiteral(" 1250.50 "));
        // A value made only of spaces is expected to count as empty for 交货期.
        if (fault == "field")
            QVERIFY(DM->ExcSQL(
                QStringLiteral("update tOpenBidSet set NodeData='  ' where ControlCaption='交货期'")));
        // The stored document is deleted after the import, so the import record is still there but
        // its file is not.
        if (fault == "gone")
            QFile::remove(ProgramFolder::file(bidStoredPath(kProject)));
        // Clearing IsTBBJ on every row leaves no opening field marked as the price field.
        if (fault == "price field")
            QVERIFY(DM->ExcSQL(QStringLiteral("update tOpenBidSet set IsTBBJ=0")));

        // Exactly the expected red lines appear, so every check apart from the broken one passes
        // with this setup. The "price" fault gives two lines, one general and one naming the
        // field.
        QCOMPARE(generate(packagePath()),
                 QStringList{QStringLiteral("开始检查投标文件")} + lines + QStringList{"!" + kRefused});
        // A refusal ends the run before the save dialog: no package, no file dialog, no document
        // opened and no preview panel shown.
        QVERIFY(!QFileInfo::exists(packagePath()));
        QVERIFY(m_fixture->window()->SPApplication3->ActiveDocument() == nullptr);
        QVERIFY(m_fixture->window()->pnlyulan->isHidden());
        QCOMPARE(scriptedDialogs().fileDialogTitles.size(), 0);
        // The identifiers are stored whatever the checks find.
        const QList<QStringList> ids =
            dbRows(base(), QStringLiteral("select Mac,JMMac,IDE,JMIDE from tPrjBaseInfo where PrjName=?"),
                   {kProject});
        QCOMPARE(ids.size(), 1);
        QCOMPARE(ids[0][0], GetMacAddress());
        QCOMPARE(ids[0][2], GetIDE());
        // Columns 0 and 2 hold the plain Mac and IDE values; the scrambled form of each sits in
        // the next column. The stored text's first two characters are read as hexadecimal and
        // passed back to EncryptStr, so re-encrypting must reproduce the stored value exactly. For
        // instance, a value starting "3F" is re-encrypted with 63. A prefix that is not
        // hexadecimal gives 0.
        for (int plain : {0, 2}) {
            const QString& scrambled = ids[0][plain + 1];
            QCOMPARE(scrambled,
                     EncryptStr(ids[0][plain], machineInfoKey(), scrambled.left(2).toInt(nullptr, 16)));
        }
    }

    // Identifiers that cannot be stored end "生成" before the checks: no package carries the
    // identifiers of an earlier run.
    void unstoredMachineIdentifiersStopTheRun() {
        completeBid();
        // The trigger aborts every update of tPrjBaseInfo, so storing the identifiers fails even
        // though the bid itself is complete.
        QVERIFY(DM->ExcSQL(QStringLiteral("create trigger refuse before update on tPrjBaseInfo "
                                          "begin select raise(abort, 'refused'); end")));
        // Only the opening line and the storage failure appear: the checks never run and no save
        // dialog is shown.
        QCOMPARE(generate(packagePath()), (QStringList{QStringLiteral("开始检查投标文件"),
                                                       QStringLiteral("!机器信息保存失败，请稍后重试")}));
        QVERIFY(!QFileInfo::exists(packagePath()));
        QCOMPARE(scriptedDialogs().fileDialogTitles.size(), 0);
    }

    void refusalsBeforeTheChecks() {
        // One window takes both clicks. The marker text shows that the first refusal leaves the
        // pane as it was.
        TfrmMain* frm = m_fixture->showWindow();
        appendMarker(frm);
        // With iCheck false, the run stops at the seal-installation message before touching the
        // pane.
        frm->iCheck = false;
        frm->btnsc->click();
        QCOMPARE(scriptedDialogs().texts(),
                 QStringList{QStringLiteral("检测到尚未安装电子签章，请先安装电子签章,"
                                            "如果已经安装电子签章，请重新启动投标文件制作工具")});
        QCOMPARE(paneLines(frm->redtDB), QStringList{QStringLiteral("旧内容")}); // untouched

        frm->iCheck = true;
        // With no current project the pane is cleared, the project prompt appears and the pnltishi
        // panel becomes visible.
        sCurPrjName.clear();
        frm->btnsc->click();
        QCOMPARE(scriptedDialogs().texts().last(), QStringLiteral("请选择项目"));
        QVERIFY(paneLines(frm->redtDB).isEmpty());
        QVERIFY(!frm->pnltishi->isHidden());
    }

    void cancelClearsThePane() {
        completeBid();
        // The dialog is cancelled: the pane ends empty, nothing is sent to the platform and
        // nothing is staged. The base database still gains the identifiers, because they are
        // stored before the dialog.
        const QStringList lines = generate(QString());
        QVERIFY(lines.isEmpty());
        QCOMPARE(scriptedDialogs().fileDialogTitles.size(), 1);
        QVERIFY(m_services.platform->requests().isEmpty());
        QVERIFY(dbRows(pack(), QStringLiteral("select PrjName from tPrjBaseInfo")).isEmpty());
        QVERIFY(!dbRows(base(), QStringLiteral("select IDE from tPrjBaseInfo where IDE<>''")).isEmpty());
    }

    void generatesThePackage() {
        completeBid();
        // A non-database file at the copy's path must be overwritten; the loop at the end expects
        // a real database with this project's rows there.
        writeTestFile(m_fixture->file(QStringLiteral("Project/") + kProject +
                                      QStringLiteral("/TBFile/Data/STZBPack.db")),
                      "stale");
        QCOMPARE(generate(packagePath(), true),
                 (QStringList{QStringLiteral("开始检查投标文件"), QStringLiteral("正在生成投标文件，请稍候"),
                              QStringLiteral("生成投标文件成功")}));

        // Two members under their bare names, deflated and encrypted; readable only with the password.
        QCOMPARE(readZipMemberNames(packagePath()),
                 (QStringList{QStringLiteral("投标 包.SSK"), QStringLiteral("SigInfo.txt")}));
        const QStringList listing =
            zipListing(packagePath()).split(QLatin1Char('\n')).filter(QStringLiteral(" defN "));
        QCOMPARE(listing.size(), 2);
        // zipinfo writes the text/binary flag in upper case for an encrypted member.
        for (const QString& line : listing)
            QVERIFY2(line.split(QLatin1Char(' '), Qt::SkipEmptyParts).at(4).front().isUpper(),
                     qPrintable(line));
        // A wrong password yields no bytes at all, not a garbled member.
        QVERIFY(unzipMember(packagePath(), QStringLiteral("SigInfo.txt"), "wrong").isEmpty());
        const QByteArray sig =
            unzipMember(packagePath(), QStringLiteral("SigInfo.txt"), kPassword.toLatin1());
        // The signature information is JSON whose fields sit under "data": the envelope's member
        // name and the lot number.
        const auto info = nlohmann::ordered_json::parse(sig.toStdString());
        QCOMPARE(info["data"]["bidFileName"].get<std::string>(), std::string("投标 包.SSK"));
        QCOMPARE(info["data"]["bdbh"].get<std::string>(), std::string("SRMYY-2025-HC-017-01"));
        // The envelope member, once decrypted, starts with a fixed header.
        QVERIFY(unzipMember(packagePath(), QStringLiteral("投标 包.SSK"), kPassword.toLatin1())
                    .startsWith("VMENV1"));

        // Intermediate files are gone; the bid PDF carries its final name.
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(',')));
        QVERIFY(QFileInfo::exists(m_fixture->file(QStringLiteral("Project/") + kProject +
                                                  QStringLiteral("/TBFile/File/") + kRenamed)));
        // The document's tFile row (FileType 4) is renamed along with the file on disk.
        QCOMPARE(dbRows(base(), QStringLiteral("select FileName from tFile where FileType=4")),
                 (QList<QStringList>{{kRenamed}}));

        // The staging database and its copy hold this project's rows, identifiers included.
        const QString copy = m_fixture->file(QStringLiteral("Project/") + kProject +
                                             QStringLiteral("/TBFile/Data/STZBPack.db"));
        // The staging database and the project's copy must match. Each holds one project row with
        // PBBF empty and the machine's IDE. Its files are ordered by type, the renamed bid (4) and
        // then the attachment (5). It also has six filled opening fields, five review rows and no
        // tZBSourceInfo rows.
        for (const QString& db : {pack(), copy}) {
            const QList<QStringList> row =
                dbRows(db, QStringLiteral("select PrjName,PBBF,IDE from tPrjBaseInfo"));
            QCOMPARE(row.size(), 1);
            QCOMPARE(row[0][0], kProject);
            QVERIFY(row[0][1].isEmpty());
            QCOMPARE(row[0][2], GetIDE());
            QCOMPARE(
                dbRows(db, QStringLiteral("select FileName,FileType,FileBZ from tFile order by FileType")),
                (QList<QStringList>{{kRenamed, "4", ""},
                                    {kAttachmentName, "5", QStringLiteral("供应商's 附件")}}));
            QCOMPARE(dbRows(db, QStringLiteral("select count(*) from tOpenBidSet where NodeData<>''")),
                     (QList<QStringList>{{"6"}}));
            QCOMPARE(dbRows(db, QStringLiteral("select count(*) from tPassReview")),
                     (QList<QStringList>{{"5"}}));
            QCOMPARE(dbRows(db, QStringLiteral("select count(*) from tZBSourceInfo")),
                     (QList<QStringList>{{"0"}}));
        }
        // The package password must not be written to the log.
        QVERIFY(!m_fixture->todaysLog().contains(kPassword));
    }

    // Whatever extension the bidder types, even that of an intermediate file, the package is what
    // stays at the chosen path, and its envelope member is named after it.
    void packageNamedLikeAnIntermediate_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("envelope");
        // A typed extension is replaced by .SSK, and a name without one gets .SSK appended. Even
        // an archive-style .SSG name ends as a package, with nothing else left in the folder.
        QTest::newRow("envelope extension") << QStringLiteral("包.SSK") << QStringLiteral("包.SSK");
        QTest::newRow("archive extension") << QStringLiteral("包.SSG") << QStringLiteral("包.SSK");
        QTest::newRow("no extension") << QStringLiteral("包") << QStringLiteral("包.SSK");
    }
    void packageNamedLikeAnIntermediate() {
        QFETCH(QString, name);
        QFETCH(QString, envelope);
        completeBid();
        const QString path = m_out->filePath(name);
        QCOMPARE(generate(path, true).constLast(), QStringLiteral("生成投标文件成功"));
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(readZipMemberNames(path), (QStringList{envelope, QStringLiteral("SigInfo.txt")}));
        QVERIFY(unzipMember(path, envelope, kPassword.toLatin1()).startsWith("VMENV1"));
        // AllEntries also catches leftover folders, so a private work folder that stayed behind
        // would fail this check.
        QCOMPARE(QDir(m_out->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{name});
    }

    // Links planted at the paths the writer writes (the package, the project's copy of the staging
    // database) are replaced, never followed: the victims keep their content, and each path holds a
    // file of its own, the package with the mode a plain save gives it.
    void plantedLinksAreNotFollowed() {
        // A umask of 022 makes the expected mode definite: a plain save gives 0666 & ~022 = 0644.
        // The scope guard restores the mask on every exit, a failed QCOMPARE's early return
        // included.
        const mode_t oldMask = ::umask(022);
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        completeBid();
        QTemporaryDir elsewhere;
        const QString copy = m_fixture->file(QStringLiteral("Project/") + kProject +
                                             QStringLiteral("/TBFile/Data/STZBPack.db"));
        const QStringList planted{packagePath(), copy};
        // Each planted path becomes a symbolic link to a file outside the project. The parent
        // folder is created first, because the copy's Data folder may not exist yet.
        for (int i = 0; i < planted.size(); ++i) {
            const QString victim =
                writeTestFile(elsewhere.filePath(QStringLiteral("victim%1").arg(i)), "precious");
            QFile::remove(planted[i]);
            QVERIFY(QDir().mkpath(QFileInfo(planted[i]).path()));
            QVERIFY(QFile::link(victim, planted[i]));
        }
        QCOMPARE(generate(packagePath(), true).constLast(), QStringLiteral("生成投标文件成功"));
        // After the run, each victim still reads "precious", and each planted path is a regular
        // file rather than a link.
        for (int i = 0; i < planted.size(); ++i) {
            QCOMPARE(readTestFile(elsewhere.filePath(QStringLiteral("victim%1").arg(i))),
                     QByteArray("precious"));
            const QFileInfo written(planted[i]);
            QVERIFY2(!written.isSymLink() && written.isFile(), qPrintable(planted[i]));
        }
        // The copy is a real SQLite database, not the victim's text.
        QVERIFY(readTestFile(copy).startsWith("SQLite format 3"));
        QCOMPARE(modeOf(packagePath()), 0644u);
        QCOMPARE(readZipMemberNames(packagePath()),
                 (QStringList{QStringLiteral("投标 包.SSK"), QStringLiteral("SigInfo.txt")}));
    }

    // The archive of the bid and its envelope are made in a private folder beside the package, never in
    // the system's temporary folder, and go afterwards, with what a killed run left there (its
    // private folder and its part of a package). The archive
    // carries the rows this run staged (the login names no organisation, so the sequence makes no
    // copy of its own).
    void intermediatesLieBesideThePackage() {
        completeBid();
        // The login names no organisation, with a fresh bidder key.
        m_services.platform->setLogin(QString(), makeBidderPublicKeyB64());
        writeTestFile(m_fixture->file(QStringLiteral("Project/") + kProject +
                                      QStringLiteral("/TBFile/Data/STZBPack.db")),
                      "stale");
        // Leftovers of a killed run: a dot-prefixed work folder holding a plain archive, and a
        // dot-prefixed ".part" file. Both must be gone after this run.
        const QString leftover =
            QFileInfo(writeTestFile(m_out->filePath(QStringLiteral(".velmorant-work-Ab12Cd/旧.SSG")),
                                    "plain bid of a killed run"))
                .path();
        const QString leftoverPart =
            writeTestFile(m_out->filePath(QStringLiteral(".velmorant-Ef34Gh.part")), "half a package");
        QString srcFile;
        QString dstFile;
        uint folderMode = 0;
        QByteArray archive;
        // The request body's "param" is a JSON string that holds JSON again, so it is parsed
        // twice. The mode and bytes of the source are read during the request, because the private
        // folder is removed before generate returns.
        m_services.agent->setOverride([&](const httplib::Request& request, httplib::Response&) {
            const auto outer = nlohmann::json::parse(request.body);
            const auto param = nlohmann::json::parse(outer["param"].get<std::string>());
            srcFile = QString::fromStdString(param["srcFile"].get<std::string>());
            dstFile = QString::fromStdString(param["dstFile"].get<std::string>());
            folderMode = modeOf(QFileInfo(srcFile).path());
            archive = readTestFile(srcFile);
            return false; // the stand-in encrypts as always
        });
        // TMPDIR points at an empty folder for the run, so any use of the system's temporary
        // folder leaves something filesBelow can see. It is restored right after.
        QTemporaryDir systemTemp;
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(systemTemp.path()));
        const QStringList lines = generate(packagePath(), true);
        qputenv("TMPDIR", oldTemp);
        QCOMPARE(lines.constLast(), QStringLiteral("生成投标文件成功"));

        // The work folder is the archive's parent. It must sit directly in the package's folder,
        // hold the envelope under the package's name, be private (0700) and be gone afterwards.
        const QFileInfo work(QFileInfo(srcFile).path());
        QCOMPARE(work.absolutePath(), QFileInfo(m_out->path()).absoluteFilePath());
        QCOMPARE(QFileInfo(dstFile).path(), work.filePath());
        QCOMPARE(QFileInfo(dstFile).fileName(), QStringLiteral("投标 包.SSK"));
        QCOMPARE(folderMode, 0700u);
        QVERIFY(!work.exists());
        QVERIFY(!QFileInfo::exists(leftover));
        QVERIFY(!QFileInfo::exists(leftoverPart));
        QCOMPARE(QDir(m_out->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(packagePath()).fileName()});
        QCOMPARE(filesBelow(systemTemp.path()), QStringList());

        // The captured archive is written to the temporary folder only after that folder was
        // checked empty. Its Data/STZBPack.db member is read without a password.
        const QString archived = writeTestFile(systemTemp.filePath(QStringLiteral("a.zip")), archive);
        const QString copy = writeTestFile(systemTemp.filePath(QStringLiteral("copy.db")),
                                           unzipMember(archived, QStringLiteral("Data/STZBPack.db")));
        QVERIFY(readTestFile(copy).startsWith("SQLite format 3"));
        QCOMPARE(dbRows(copy, QStringLiteral("select PrjName from tPrjBaseInfo")),
                 (QList<QStringList>{{kProject}}));
    }

    // Every name the package's name decides is checked before the login: a name whose envelope or
    // archive would pass the file system's 255 bytes, or whose archive's path (in the private folder
    // beside the package) would pass its 4096, is refused at once.
    void longPackageNames_data() {
        QTest::addColumn<QString>("name");
        // 0 keeps the test's own temporary folder.
        QTest::addColumn<int>("folderBytes"); // the package's folder, when not the test's own
        QTest::addColumn<bool>("written");
        // A name without an extension gains ".SSK", so 251 bytes give a 255-byte envelope, which
        // fits, and 252 give 256. 84 three-byte UTF-8 characters make 252 bytes and so also fail.
        // The long-extension name is 255 bytes itself, but its envelope is only 240 + 4.
        QTest::newRow("251 bytes") << QString(251, QLatin1Char('a')) << 0 << true;
        QTest::newRow("252 bytes") << QString(252, QLatin1Char('a')) << 0 << false;
        QTest::newRow("255 bytes") << QString(255, QLatin1Char('a')) << 0 << false;
        QTest::newRow("84 Chinese characters") << QString(84, QChar(0x5305)) << 0 << false;
        QTest::newRow("long extension")
            << QString(240, QLatin1Char('a')) + QStringLiteral(".") + QString(14, QLatin1Char('b')) << 0
            << true;
        // The package's own path (4087 bytes) fits; its archive's (4108) does not.
        QTest::newRow("archive path past 4096 bytes") << QStringLiteral("b.bFile") << 4079 << false;
    }
    void longPackageNames() {
        QFETCH(QString, name);
        QFETCH(int, folderBytes);
        QFETCH(bool, written);
        completeBid();
        QString folder = m_out->path();
        // Components of up to 200 'd' bytes are appended until the folder is exactly folderBytes
        // long, keeping each component within the 255-byte limit. A remainder of 201 would leave 1
        // byte after a 200-byte part, only room for a slash and an empty component, so 150 is used
        // instead: 201 − 150 − 1 = 50 left for the final part.
        while (folderBytes > 0 && folder.toUtf8().size() < folderBytes) {
            const qsizetype left = folderBytes - folder.toUtf8().size() - 1; // after the slash
            folder += QLatin1Char('/') + QString(left <= 200   ? left
                                                 : left == 201 ? 150
                                                               : 200,
                                                 QLatin1Char('d'));
        }
        // When a length is asked for, the folder must reach it exactly; otherwise the comparison
        // holds trivially.
        QCOMPARE(folder.toUtf8().size(), qsizetype(folderBytes > 0 ? folderBytes : folder.toUtf8().size()));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + name;
        const QStringList lines = generate(path, true);
        if (written) {
            QCOMPARE(lines.constLast(), QStringLiteral("生成投标文件成功"));
            QCOMPARE(readZipMemberNames(path),
                     (QStringList{name.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".SSK"),
                                  QStringLiteral("SigInfo.txt")}));
            return;
        }
        QCOMPARE(lines,
                 (QStringList{QStringLiteral("开始检查投标文件"), QStringLiteral("正在生成投标文件，请稍候"),
                              QStringLiteral("!生成投标文件失败"),
                              QStringLiteral("!文件名过长，请使用较短的文件名")}));
        // A refused name sends nothing to the platform and leaves the folder empty, with no work
        // folder and no part file.
        QVERIFY(m_services.platform->requests().isEmpty());
        QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // Two packages in one run: each holds exactly its own two members, each from its own login.
    void twoPackagesInOneRun() {
        completeBid();
        const QString first = m_out->filePath(QStringLiteral("第一.bFile"));
        const QString second = m_out->filePath(QStringLiteral("第二.bFile"));
        QCOMPARE(generate(first, true).constLast(), QStringLiteral("生成投标文件成功"));
        // The window is closed between the runs, so the second run starts from a freshly shown
        // window and logs in again, now under another organisation.
        m_fixture->closeWindow();
        m_services.platform->setLogin(QStringLiteral("另一医疗公司"), makeBidderPublicKeyB64());
        QCOMPARE(generate(second, true).constLast(), QStringLiteral("生成投标文件成功"));
        QCOMPARE(readZipMemberNames(first),
                 (QStringList{QStringLiteral("第一.SSK"), QStringLiteral("SigInfo.txt")}));
        QCOMPARE(readZipMemberNames(second),
                 (QStringList{QStringLiteral("第二.SSK"), QStringLiteral("SigInfo.txt")}));
        // The second package's signature information carries the second login's organisation and
        // its own envelope name.
        const auto info = nlohmann::ordered_json::parse(
            unzipMember(second, QStringLiteral("SigInfo.txt"), kPassword.toLatin1()).toStdString());
        QCOMPARE(info["data"]["orgName"].get<std::string>(), std::string("另一医疗公司"));
        QCOMPARE(info["data"]["bidFileName"].get<std::string>(), std::string("第二.SSK"));
    }

    // A failed run keeps an earlier package at the chosen path and leaves nothing else behind.
    void failureKeepsEarlierPackage() {
        completeBid();
        writeTestFile(packagePath(), "earlier package");
        // Every agent request answers 500, and returning true means the override handles the
        // request instead of the normal service.
        m_services.agent->setOverride([](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            return true;
        });
        // The failure line is followed by a cause line whose content comes from the failed agent
        // response.
        QCOMPARE(generate(packagePath(), true),
                 (QStringList{QStringLiteral("开始检查投标文件"), QStringLiteral("正在生成投标文件，请稍候"),
                              QStringLiteral("!生成投标文件失败"), QStringLiteral("!0  ")}));
        QFile earlier(packagePath());
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier package"));
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(',')));
    }

    // A folder that cannot be written: the failure line once, with its cause, before the login.
    void unwritableFolderSaysSo() {
        completeBid();
        const QString folder = m_out->filePath(QStringLiteral("只读"));
        QVERIFY(QDir().mkpath(folder));
        // If the folder cannot be made unwritable, as for a user that can write anywhere, the test
        // is skipped, not failed.
        const Unwritable locked(folder);
        if (!locked.made())
            QSKIP("this user can write into any folder");
        // No file name is queued for a login; the run is expected to fail before it, which the
        // empty request list confirms.
        QCOMPARE(generate(folder + QStringLiteral("/投标.bFile")),
                 (QStringList{QStringLiteral("开始检查投标文件"), QStringLiteral("正在生成投标文件，请稍候"),
                              QStringLiteral("!生成投标文件失败[无法写入文件夹：") + folder +
                                  QStringLiteral("]")}));
        QVERIFY(m_services.platform->requests().isEmpty());
    }

    // The archive of the bid cannot be written (a link to a folder in the bid folder): the zip
    // writer's own words are the failure line's cause.
    void archiveFailureShowsTheWritersWords() {
        completeBid();
        const QString project = QStringLiteral("Project/") + kProject;
        const QString link = m_fixture->file(project + QStringLiteral("/TBFile/File/资料"));
        // The link named 资料 inside the bid's File folder points at the project's Data folder. The
        // archiver refuses it as not a regular file and names the link's path.
        QVERIFY(QFile::link(m_fixture->file(project + QStringLiteral("/TBFile/Data")), link));
        QCOMPARE(generate(packagePath(), true),
                 (QStringList{QStringLiteral("开始检查投标文件"), QStringLiteral("正在生成投标文件，请稍候"),
                              QStringLiteral("!生成投标文件失败[不是普通文件，无法压缩：") + link +
                                  QStringLiteral("]")}));
        QVERIFY(!QFileInfo::exists(packagePath()));
    }

    void writerStagesOnlyThisProject_data() {
        QTest::addColumn<bool>("projectRow");
        QTest::addColumn<QString>("sMsg");
        // A missing project row leaves the staging database empty. An attachment whose FileType is
        // an empty string fails while its data is copied, and the staging database keeps its
        // earlier row.
        QTest::newRow("project row missing") << false << QStringLiteral("未查询到项目信息");
        QTest::newRow("bad number column") << true << QStringLiteral("复制投标文件数据错误");
    }
    // Failures before the login: the staging database ends empty or as it was, nothing is written.
    void writerStagesOnlyThisProject() {
        QFETCH(bool, projectRow);
        QFETCH(QString, sMsg);
        completeBid();
        // The row is put into the staging database first, so the count afterwards shows whether
        // the writer cleared it (0) or left it (1).
        QVERIFY(DM->ExcSQLPack(
            QStringLiteral("insert into tZBSourceInfo(NodeName,NodeData,ControlType) values ('x','y',0)")));
        if (!projectRow)
            QVERIFY(DM->ExcSQL(QStringLiteral("delete from tPrjBaseInfo")));
        else
            QVERIFY(DM->ExcSQL(QStringLiteral("update tFile set FileType='' where FileType=5")));
        QString text;
        // The writer is called directly, with nullptr for its second argument; -1 and the text are
        // its failure report.
        QCOMPARE(writeBidPackage(packagePath(), nullptr, text), -1);
        QCOMPARE(text, sMsg);
        QCOMPARE(dbRows(pack(), QStringLiteral("select count(*) from tZBSourceInfo")),
                 (QList<QStringList>{{projectRow ? "1" : "0"}}));
        QVERIFY(m_services.platform->requests().isEmpty());
        QVERIFY(!QFileInfo::exists(packagePath()));
    }

    void secondGenerateOperation_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        // Each fault is expected to produce its own single message, and a clean run produces the
        // success message.
        QTest::newRow("no project") << "project"
                                    << "请先打开或者新建项目";
        QTest::newRow("information not saved") << "information"
                                               << "请先填写项目基本信息并保存";
        QTest::newRow("field must be filled") << "field"
                                              << "[采购人]不能为空";
        QTest::newRow("bid document missing") << "document"
                                              << "本项目投标文件尚未导入";
        QTest::newRow("written") << ""
                                 << "投标文件生成成功";
    }
    void secondGenerateOperation() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        // "document" skips completeBid, so no bid document is imported.
        if (fault != "document")
            completeBid();
        // "information" skips both the field definitions and the project's values.
        if (fault != "information") {
            // 采购人 must be filled ([IsNull]=0). The "field" fault stores a single space there,
            // which is expected to count as empty.
            QVERIFY(DM->ExcSQL(QStringLiteral(
                "insert into tBaseInfoMode(NodeName,ControlCaption,[IsNull]) values ('cgr','采购人',0)")));
            // A field that may stay empty.
            QVERIFY(DM->ExcSQL(QStringLiteral(
                "insert into tBaseInfoMode(NodeName,ControlCaption,[IsNull]) values ('free','备注',1)")));
            QVERIFY(DM->ExcSQL(
                QStringLiteral(
                    "insert into tPrjSourceInfo(PrjName,NodeName,NodeData,iType) values (?,'cgr',?,0)"),
                {kProject, fault == "field" ? QStringLiteral(" ") : QStringLiteral("市人民医院")}));
            QVERIFY(DM->ExcSQL(
                QStringLiteral(
                    "insert into tPrjSourceInfo(PrjName,NodeName,NodeData,iType) values (?,'free','',1)"),
                {kProject}));
        }
        // A project name made only of spaces is expected to count as no project.
        if (fault == "project")
            sCurPrjName = QStringLiteral("  ");
        TfrmMain* frm = m_fixture->showWindow();
        scriptedDialogs().setNextFileName(packagePath());
        bool waitShown = false;
        if (fault.isEmpty())
            whenShown<TfrmSM>([](TfrmSM* window) { window->tmr1Timer(); },
                              [&waitShown](TfrmSM*) { waitShown = frmWaitForm && frmWaitForm->isVisible(); });
        frm->btnSCWJClick();
        QCOMPARE(scriptedDialogs().texts(), QStringList{message});
        // The one message box is shown with an empty caption.
        QCOMPARE(scriptedDialogs().shown.first().caption, QString());
        QVERIFY(frmWaitForm == nullptr);
        QCOMPARE(QFileInfo::exists(packagePath()), fault.isEmpty());
        QCOMPARE(waitShown, fault.isEmpty());
    }

private:
    // setPlainText replaces whatever the pane held, so "旧内容" is its only line. A later unchanged
    // pane therefore proves the refusal did not touch it.
    void appendMarker(TfrmMain* frm) { frm->redtDB->setPlainText(QStringLiteral("旧内容")); }
};

VELMORANT_TEST_MAIN(TestGenerate)
#include "tst_generate.moc"
