#include "adapters/filebeside.h"
#include "adapters/privatefolder.h"
#include "adapters/programfolder.h"
#include "adapters/singleinstance.h"
#include "app/frmstart.h"
#include "app/programmain.h"
#include "platform/application.h"
#include "store/datamodule.h"
#include "store/frmprjinfo.h"
#include "tests/support/adapters/messagetexts.h"
#include "tests/support/adapters/tempfiles.h"
#include "tests/support/adapters/whenshown.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/programfixture.h"
#include "workspace/frmmain.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <SQLiteCpp/Database.h>

#include <clocale>
#include <langinfo.h>
#include <optional>

class TestStartup : public QObject {
    Q_OBJECT

    static QString executableName() {
        return QStringLiteral("Velmorantstartup%1").arg(QCoreApplication::applicationPid());
    }

    // How the next splash window closes: Rejected when a termination request closed it, Accepted when
    // its timer did; -1 until it has closed.
    static std::shared_ptr<int> splashResult() {
        auto result = std::make_shared<int>(-1);
        whenShown<Tfrmstart>([](Tfrmstart*) {},
                             [result](Tfrmstart* splash) {
                                 QObject::connect(splash, &QDialog::finished,
                                                  [result](int closed) { *result = closed; });
                             });
        return result;
    }

    // Runs the program; a modal loop still open after `limit` ms counts as a hang and is ended.
    static bool runEnds(int limit) {
        bool hung = false;
        QTimer watchdog;
        watchdog.setInterval(limit);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            hung = true;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(w)) {
                    dialog->show(); // a window closed before its modal loop ran is hidden already
                    dialog->done(QDialog::Rejected);
                }
        });
        watchdog.start();
        runProgram(*static_cast<Application*>(qApp));
        return !hung;
    }

private Q_SLOTS:
    void init() {
        scriptedDialogs().clear();
        scriptedDialogs().nestedLoop = true; // every box runs an event loop of its own
    }

    void secondInstanceOnlySaysItIsRunning() {
        ProgramFixture fx(false);
        ProgramFolder::setExecutableName(executableName() + QStringLiteral(".exe"));
        SingleInstance running(executableName());
        QVERIFY(running.acquired());

        QCOMPARE(runProgram(*static_cast<Application*>(qApp)), 0);
        QCOMPARE(scriptedDialogs().texts(), QStringList({"投标文件制作工具已经运行！"}));
        QCOMPARE(scriptedDialogs().shown.first().caption, MessageTexts::kInfoCaption);
        QCOMPARE(scriptedDialogs().shown.first().icon, MsgIcon::None);
        QVERIFY(DM == nullptr);
        QVERIFY(frmMain == nullptr);
    }

    // Start-up gives the process a UTF-8 character type that outlasts the application object's own
    // locale set-up, also where the environment names a locale without one (LC_ALL outranks the
    // other variables); the zip reader relies on it for member names.
    void startUpKeepsAUtf8CharacterType() {
        const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
        QList<std::optional<QByteArray>> saved;
        for (const char* name : names)
            saved.append(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        const QByteArray locale = std::setlocale(LC_ALL, nullptr);
        const auto restore = qScopeGuard([&] {
            for (int i = 0; i < saved.size(); ++i)
                saved[i] ? qputenv(names[i], *saved[i]) : qunsetenv(names[i]);
            std::setlocale(LC_ALL, locale.constData());
        });
        qputenv("LC_ALL", "C");
        qputenv("LANG", "C");
        prepareProcess();
        std::setlocale(LC_ALL, ""); // as the application object does
        QCOMPARE(QByteArray(nl_langinfo(CODESET)), QByteArray("UTF-8"));
        QCOMPARE(QByteArray(std::setlocale(LC_MESSAGES, nullptr)), QByteArray("C"));
    }

    void dataModuleFailureEndsTheProgramWithoutMainWindow() {
        ProgramFixture fx(false);
        ProgramFolder::setExecutableName(executableName());
        QFile::remove(fx.file("DB/SSTBPack.db"));

        const auto splash = splashResult();
        QCOMPARE(runProgram(*static_cast<Application*>(qApp)), 0);
        QCOMPARE(*splash, int(QDialog::Rejected)); // closed at once, not by its timer
        QCOMPARE(scriptedDialogs().texts(), QStringList({"缺少数据文件", "连接生成数据库失败"}));
        QVERIFY(frmMain == nullptr);
        QVERIFY(!QFile::exists(fx.file("DB/SSTBPack.db")));
    }

    // From its start the program speaks Chinese in Qt's own texts too (message-box buttons, file
    // dialogs, calendar names), and a window's caption is exactly the one it was given.
    void qtTextsAreChineseAndCaptionsExact() {
        ProgramFixture fx(false);
        ProgramFolder::setExecutableName(executableName());
        QFile::remove(fx.file("DB/SSTBPack.db"));
        QCOMPARE(runProgram(*static_cast<Application*>(qApp)), 0);

        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text().left(1), QStringLiteral("是"));
        QCOMPARE(box.button(QMessageBox::No)->text().left(1), QStringLiteral("否"));

        QFileDialog files;
        files.setOption(QFileDialog::DontUseNativeDialog);
        auto* nameLabel = files.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
        QVERIFY(nameLabel);
        QVERIFY2(nameLabel->text().contains(QStringLiteral("文件名")), qPrintable(nameLabel->text()));

        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QCOMPARE(QLocale().territory(), QLocale::China);
        QCalendarWidget calendar;
        QCOMPARE(calendar.locale().monthName(1), QStringLiteral("一月"));

        // Nothing is appended to captions: no application display name of its own is set.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    }

    // A start-up removes what killed runs left in the project folders (parts of copies, work folders),
    // and nothing else: not a file that a row names, whatever its name; not a link of such a name nor
    // what it leads to; not another kind of the program's own entries; not what a live run holds.
    void startUpRemovesRunLeftoversInProjectFolders() {
        ProgramFixture fx(false);
        ProgramFolder::setExecutableName(executableName());
        const QString project = QStringLiteral("Project/项目/");
        const QStringList removed = {
            project + QStringLiteral("TBFile/File/.velmorant-3jpmQB.part"),
            project + QStringLiteral("TBFile/Data/.velmorant-Ab12Cd.part"),
            project + QStringLiteral("ZBFile/File/.velmorant-Zb12Cd.part"),
            project + QStringLiteral("TBFile/File/.velmorant-work-Ab12Cd/sub/a.SSG"),
            QStringLiteral("Project/另一个/TBFile/File/.velmorant-Other1.part"),
        };
        QStringList kept = {
            project + QStringLiteral("TBFile/File/.velmorant-Named1.part"), // a row names it
            project + QStringLiteral("TBFile/File/a.pdf"),
            project + QStringLiteral("TBFile/File/.velmorant-longer1.part"),
            project + QStringLiteral(".velmorant-journal-Ab12Cd/.velmorant-Jn12Cd.part"),
            QStringLiteral("Project/另一个/TBFile/File/b.pdf"),
        };
        for (const QString& file : removed + kept)
            fx.writeFile(file, "bytes");
        SQLite::Database(fx.file(QStringLiteral("DB/SSTBBase.db")).toStdString(), SQLite::OPEN_READWRITE)
            .exec("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath) values ('项目',1,"
                  "'.velmorant-Named1.part',5,'Project\\项目\\TBFile\\File\\.velmorant-Named1.part')");
        QTemporaryDir elsewhere;
        const QString target = writeTestFile(elsewhere.filePath(QStringLiteral("keep.pdf")), "keep");
        const QString link = project + QStringLiteral("TBFile/File/.velmorant-Link01.part");
        QVERIFY(QFile::link(target, fx.file(link)));
        FileBeside livePart(fx.file(project + QStringLiteral("TBFile/File/c.pdf")));
        PrivateFolder liveWork(fx.file(project + QStringLiteral("TBFile")));
        QVERIFY(livePart.isOpen() && liveWork.isValid());

        whenShown<Tfrmstart>([](Tfrmstart* splash) { splash->accept(); });
        whenShown<TfrmPrjInfo>([](TfrmPrjInfo* list) { list->reject(); });
        QCOMPARE(runProgram(*static_cast<Application*>(qApp)), 0);
        for (const QString& file : removed)
            QVERIFY2(!QFileInfo::exists(fx.file(file)), qPrintable(file));
        QVERIFY(!QFileInfo::exists(fx.file(project + QStringLiteral("TBFile/File/.velmorant-work-Ab12Cd"))));
        for (const QString& file : kept)
            QVERIFY2(QFileInfo::exists(fx.file(file)), qPrintable(file));
        QVERIFY(QFileInfo(fx.file(link)).isSymLink());
        QCOMPARE(readTestFile(target), QByteArray("keep"));
        QVERIFY(QFileInfo::exists(livePart.path()));
        QVERIFY(QFileInfo::exists(liveWork.path()));
    }

    // Each message box runs its own event loop; whatever database is missing or damaged, the program
    // shows the data module's messages, ends after the last one and frees the single-instance lock.
    void failedStartUpEndsAfterTheLastMessage_data() {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("damaged");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("working missing") << QStringList{"DB/SSTBBase.db"} << QStringList{}
                                         << QStringList{"缺少数据文件", "连接数据库失败"};
        QTest::newRow("staging missing") << QStringList{"DB/SSTBPack.db"} << QStringList{}
                                         << QStringList{"缺少数据文件", "连接生成数据库失败"};
        QTest::newRow("both missing")
            << QStringList{"DB/SSTBBase.db", "DB/SSTBPack.db"} << QStringList{}
            << QStringList{"缺少数据文件", "缺少数据文件", "连接数据库失败", "连接生成数据库失败"};
        QTest::newRow("working no database")
            << QStringList{} << QStringList{"DB/SSTBBase.db"} << QStringList{"连接数据库失败"};
        QTest::newRow("staging no database")
            << QStringList{} << QStringList{"DB/SSTBPack.db"} << QStringList{"连接生成数据库失败"};
    }
    void failedStartUpEndsAfterTheLastMessage() {
        QFETCH(QStringList, missing);
        QFETCH(QStringList, damaged);
        QFETCH(QStringList, messages);
        ProgramFixture fx(false);
        ProgramFolder::setExecutableName(executableName());
        for (const QString& f : missing)
            QFile::remove(fx.file(f));
        for (const QString& f : damaged)
            fx.writeFile(f, QByteArray(4096, 'x'));

        const auto splash = splashResult();
        QVERIFY(runEnds(60000));
        QCOMPARE(*splash, int(QDialog::Rejected)); // closed at once, not by its timer
        // The data module's messages alone: the list that still runs its showing code adds none.
        QCOMPARE(scriptedDialogs().texts(), messages);
        QVERIFY(frmMain == nullptr);
        SingleInstance next(executableName());
        QVERIFY(next.acquired());
    }
};

VELMORANT_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
