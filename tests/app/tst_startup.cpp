#include "app/programmain.h"
#include "platform/application.h"
#include "platform/programfolder.h"
#include "platform/singleinstance.h"
#include "store/datamodule.h"
#include "tests/support/programfixture.h"
#include "tests/support/testmain.h"
#include "workspace/frmmain.h"

#include <QElapsedTimer>

class TestStartup : public QObject {
    Q_OBJECT

    static QString executableName() {
        return QStringLiteral("Velmorantstartup%1").arg(QCoreApplication::applicationPid());
    }

private Q_SLOTS:
    void init() { scriptedDialogs().clear(); }

    void secondInstanceOnlySaysItIsRunning() {
        ProgramFixture fx(false);
        ProgramFolder::setExecutableName(executableName() + QStringLiteral(".exe"));
        SingleInstance running(executableName());
        QVERIFY(running.acquired());

        QCOMPARE(runProgram(*static_cast<Application*>(qApp)), 0);
        QCOMPARE(scriptedDialogs().texts(), QStringList({"投标文件制作工具已经运行！"}));
        QCOMPARE(scriptedDialogs().shown.first().caption, QStringLiteral("提示"));
        QCOMPARE(scriptedDialogs().shown.first().icon, MsgIcon::None);
        QVERIFY(DM == nullptr);
        QVERIFY(frmMain == nullptr);
    }

    void dataModuleFailureEndsTheProgramWithoutMainWindow() {
        ProgramFixture fx(false);
        ProgramFolder::setExecutableName(executableName());
        QFile::remove(fx.file("DB/SSTBPack.db"));

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(runProgram(*static_cast<Application*>(qApp)), 0);
        QVERIFY(clock.elapsed() < 2500); // the splash window did not wait for its timer
        QCOMPARE(scriptedDialogs().texts(), QStringList({"缺少数据文件", "连接生成数据库失败"}));
        QVERIFY(frmMain == nullptr);
        QVERIFY(!QFile::exists(fx.file("DB/SSTBPack.db")));
    }
};

VELMORANT_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
