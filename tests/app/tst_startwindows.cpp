/*
 * Tests the splash window, the animated wait window and the software-settings dialog, each built
 * over a program folder that ProgramFixture prepares. Each test constructs a window and checks its
 * size, texts and timer settings through public members. It then drives the window: it runs the
 * splash's modal loop until the timer closes it, calls the wait window's timer slot by hand to
 * step frames, and clicks the settings buttons. Test pictures are single-colour images saved into
 * the fixture folder, so one pixel of a label shows which file the label loaded.
 */
#include "app/frmstart.h"
#include "platform/components.h"
#include "store/frmsoftset.h"
#include "store/settings.h"
#include "tests/support/adapters/messagetexts.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/programfixture.h"
#include "ui/frmwaitform.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

namespace {
// The default 80x59 size serves wherever only the colour of a frame matters.
QImage solid(const QColor& colour, QSize size = {80, 59}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
// Every test picture is one colour, so the pixel at (1,1) is enough to tell which file a label is
// showing.
QRgb shownColour(QLabel* label) {
    return label->pixmap().toImage().pixel(1, 1);
}
} // namespace

class TestStartWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Clears the scripted message dialogs before each test, so the text list and count checked in
    // settingsWindow hold only that test's dialogs.
    void init() { scriptedDialogs().clear(); }

    void splashShowsSettingsTextsAndClosesAfterThreeSeconds() {
        ProgramFixture fx(false);
        rFileSetInfo.CopyRight = QStringLiteral("版权所有");
        rFileSetInfo.CenterName.clear();
        // The timer runs from the window's creation: the clock starts before it.
        QElapsedTimer clock;
        clock.start();
        Tfrmstart splash;
        QCOMPARE(splash.size(), QSize(903, 500));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(splash.lbl1->text(), QStringLiteral("投标文件制作工具"));
        QCOMPARE(splash.lbl2->text(), QStringLiteral("当前版本号：1.7.0"));
        QCOMPARE(splash.lblcopyright->text(), QStringLiteral("版权所有"));
        QVERIFY(splash.lblCenter->text().isEmpty());
        QCOMPARE(splash.tmr1->interval(), 3000);
        QVERIFY(splash.tmr1->isActive());
        QVERIFY(!splash.imgstart->pixmap().isNull()); // built-in picture
        QVERIFY(splash.imgstart->hasScaledContents());
        QVERIFY(!splash.img2->hasScaledContents()); // the notice keeps its own size

        QTimer::singleShot(0, &splash, [] {});
        // exec returns only when the splash's own timer closes it with Accepted, so this line
        // waits about three seconds.
        QCOMPARE(splash.exec(), int(QDialog::Accepted));
        // the timer is coarse: it may fire up to 5 % early
        QVERIFY2(clock.elapsed() >= 2850, qPrintable(QString::number(clock.elapsed())));
    }

    void splashPicturesFromTheProgramFolderReplaceTheBuiltInOnes() {
        ProgramFixture fx(false);
        QDir().mkpath(fx.file("Images"));
        // Only start.png is written, in red at 200x100, so imgstart must show it while img1 keeps
        // its built-in picture: each picture is replaced only by its own file.
        QVERIFY(solid(Qt::red, {200, 100}).save(fx.file("Images/start.png")));
        Tfrmstart splash;
        QCOMPARE(shownColour(splash.imgstart), QColor(Qt::red).rgb());
        QVERIFY(shownColour(splash.img1) != QColor(Qt::red).rgb());
    }

    void waitWindowCyclesThroughTheFramesThatExist() {
        ProgramFixture fx(false);
        QDir().mkpath(fx.file("Images/Loading"));
        solid(Qt::red).save(fx.file("Images/Loading/1.png"));
        solid(Qt::green).save(fx.file("Images/Loading/2.png"));
        TfrmWaitForm wait;
        QCOMPARE(wait.size(), QSize(526, 139));
        QCOMPARE(wait.tmr1->interval(), 500);
        // iImgIndex is the number of the next frame file. Ticks show 1.png (index 2), then 2.png
        // (index 3), then hold on the missing 3.png.
        QCOMPARE(wait.iImgIndex, 1);
        wait.tmr1Timer();
        QCOMPARE(shownColour(wait.img1), QColor(Qt::red).rgb());
        wait.tmr1Timer();
        QCOMPARE(shownColour(wait.img1), QColor(Qt::green).rgb());
        wait.tmr1Timer(); // frame 3 is missing: the picture holds
        wait.tmr1Timer();
        QCOMPARE(shownColour(wait.img1), QColor(Qt::green).rgb());
        // The index stays at 3 through two ticks while 3.png is missing, so a missing frame does
        // not advance the cycle.
        QCOMPARE(wait.iImgIndex, 3);

        // Frames 3 to 5 get red channels of 120, 160 and 200, all unlike pure red, so the check
        // that frame 1 has returned cannot match one of them.
        for (int i = 3; i <= 5; ++i)
            solid(QColor(i * 40, 0, 0)).save(fx.file(QStringLiteral("Images/Loading/%1.png").arg(i)));
        for (int i = 0; i < 3; ++i)
            wait.tmr1Timer();
        // The three ticks before this one show frames 3, 4 and 5. This tick shows 1.png again and
        // moves the index on to 2.
        wait.tmr1Timer(); // after frame 5 comes frame 1
        QCOMPARE(shownColour(wait.img1), QColor(Qt::red).rgb());
        QCOMPARE(wait.iImgIndex, 2);
    }

    void settingsWindow() {
        ProgramFixture fx(false);
        rFileSetInfo.MainName = QStringLiteral("医用耗材投标工具");
        TfrmSoftSet window;
        QCOMPARE(window.windowTitle(), QStringLiteral("软件设置"));
        QCOMPARE(window.size(), QSize(643, 222));
        QCOMPARE(window.lblMainName->text(), QStringLiteral("医用耗材投标工具"));
        QCOMPARE(window.btnXMXX->text(), QStringLiteral("版本升级"));
        QCOMPARE(window.scGPButton1->text(), QStringLiteral("检测工具"));
        QCOMPARE(window.btn2->text(), QStringLiteral("关闭"));
        window.show();
        QCOMPARE(window.btn2->Options.NormalColor, 0); // styled from the (missing) colour file
        QCOMPARE(window.btn2->Options.ShapeStyle, TscGPButton::scgpRoundedRect);

        QTest::mouseClick(window.btnXMXX, Qt::LeftButton);
        QCOMPARE(scriptedDialogs().texts(), QStringList({"此功能暂未开放！"}));
        QCOMPARE(scriptedDialogs().shown.first().caption, MessageTexts::kInfoCaption);

        // The check tool starts a new instance at each click; missing, nothing happens.
        QTest::mouseClick(window.scGPButton1, Qt::LeftButton);
        // Each run of the script appends "run" and a newline, which is 4 bytes. A size of 8 means
        // the two clicks after the file was written each started one run, and the click before it
        // started none.
        const QString marker = fx.file("help/started.txt");
        fx.writeFile("help/CheckTool.exe", "#!/bin/sh\necho run >> \"$(dirname \"$0\")/started.txt\"\n");
        QFile::setPermissions(fx.file("help/CheckTool.exe"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QTest::mouseClick(window.scGPButton1, Qt::LeftButton);
        QTest::mouseClick(window.scGPButton1, Qt::LeftButton);
        // The runs are separate processes that finish on their own, so the size is polled for up
        // to 60 s.
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(marker).size(), qint64(8), 60000);

        QTest::mouseClick(window.btn2, Qt::LeftButton);
        // The close button ends the dialog with Rejected and hides it.
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(!window.isVisible());
        QCOMPARE(scriptedDialogs().shown.size(), 1);
    }
};

VELMORANT_TEST_MAIN(TestStartWindows)
#include "tst_startwindows.moc"
