#include "adapters/qrencoder.h"
#include "signing/frmsm.h"
#include "signing/platformclient.h"
#include "signing/webinterparam.h"
#include "tests/support/adapters/peergate.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/signing/signingstandins.h"
#include "tests/support/store/programfixture.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

class TestFrmSM : public QObject {
    Q_OBJECT

    ProgramFixture m_program; // one program folder: its log gathers every test
    SigningStandIns m_standIns{SigningStandIns::Serving::Platform};

    // A login task created at the stand-in, as the encryption sequence does before it opens the window.
    QString createTask() {
        QString sMsg;
        if (!GetAppToken(platformBaseAddress(rWebInterParam.WebSite), sMsg))
            return {};
        QString code;
        JsonText reply;
        QByteArray stream;
        RequestData(true,
                    platformBaseAddress(rWebInterParam.WebSite) + QStringLiteral("v3/bid-sign/loginTasks"),
                    QStringLiteral("{}"), code, sMsg, reply, stream);
        return reply.text(QStringLiteral("data.taskId"));
    }

    // Decodes the QR code in a picture with zbarimg; the white margin stands for the window around it.
    static QString decode(const QImage& picture) {
        QImage framed(picture.width() + 80, picture.height() + 80, QImage::Format_RGB32);
        framed.fill(Qt::white);
        QPainter(&framed).drawImage(40, 40, picture);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("qr.png"));
        framed.save(file);
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"),
                   {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"), file});
        zbar.waitForFinished(30000);
        QByteArray out = zbar.readAllStandardOutput();
        if (out.endsWith('\n'))
            out.chop(1);
        return QString::fromUtf8(out);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_standIns.listening()); }

    void init() { m_standIns.reset(1); }

    void windowLayout() {
        TfrmSM form;
        QCOMPARE(form.windowTitle(), QStringLiteral("扫码加密"));
        QCOMPARE(form.size(), QSize(272, 290));
        QCOMPARE(form.lbl1->text(), QStringLiteral("请使用支付宝、微信或e签宝APP扫码"));
        QCOMPARE(form.lbl1->geometry(), QRect(0, 0, 272, 21));
        QCOMPARE(form.pb1->geometry(), QRect(0, 21, 272, 269));
        QCOMPARE(form.tmr1->interval(), 5000);
        QVERIFY(!form.tmr1->isActive());
    }

    void showsDecodableCode_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("address") << QStringLiteral("https://127.0.0.1:7443/login/task-1?t=AbC_19");
        QTest::newRow("chinese") << QStringLiteral("https://sign.example/扫码登录?org=华康医疗");
    }
    void showsDecodableCode() {
        QFETCH(QString, url);
        // The setup installs zbarimg; without it this test fails rather than go unnoticed.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(),
                 "zbarimg (zbar-tools) is not installed: run scripts/setup.sh");
        TfrmSM form;
        form.sQRUrl = url;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // The symbol: one pixel per module, the first module one pixel in from the edge.
        const QImage& symbol = form.qrBitmap();
        QVERIFY(symbol.width() >= 23 && symbol.width() == symbol.height());
        QCOMPARE(symbol.width(), encodeQr(url.toUtf8()).size + 2); // one module on each side, no more
        const int last = symbol.width() - 1;
        for (int i = 0; i <= last; ++i) {
            QCOMPARE(symbol.pixel(i, 0), qRgb(255, 255, 255));
            QCOMPARE(symbol.pixel(0, i), qRgb(255, 255, 255));
            QCOMPARE(symbol.pixel(i, last), qRgb(255, 255, 255));
            QCOMPARE(symbol.pixel(last, i), qRgb(255, 255, 255));
        }
        QCOMPARE(symbol.pixel(1, 1), qRgb(0, 0, 0)); // corner of a finder pattern

        // Drawn into the top left square of 269 pixels (the smaller side), white beside it.
        const QImage painted = form.pb1->grab().toImage();
        const double module = 269.0 / symbol.width();
        QCOMPARE(painted.pixel(int(module * 1.5), int(module * 1.5)), qRgb(0, 0, 0));
        QCOMPARE(painted.pixel(270, 100), qRgb(255, 255, 255));
        QCOMPARE(decode(painted), url);
    }

    void closesWhenLoginArrives() {
        TfrmSM form;
        form.sTaskID = createTask();
        QVERIFY(!form.sTaskID.isEmpty());
        form.sQRUrl = QStringLiteral("https://127.0.0.1/login");
        form.tmr1->setInterval(20); // the test does not wait five seconds per poll
        form.tmr1->start();
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, &form, &QDialog::reject);
        guard.start(20000);
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        QCOMPARE(m_standIns.platform->pollCount(form.sTaskID), 2);
        QVERIFY(!sPublicKey.isEmpty());
        QVERIFY(!form.tmr1->isActive());
        QTest::qWait(100);
        QCOMPARE(m_standIns.platform->pollCount(form.sTaskID), 2); // no poll after the login arrived
    }

    // A close while a poll is out (the platform silent after the handshake) ends the window when that
    // poll runs out; no further poll follows.
    void closeDuringAPollEndsWhenItRunsOut() {
        TfrmSM form;
        form.sTaskID = createTask();
        QVERIFY(!form.sTaskID.isEmpty());
        form.sQRUrl = QStringLiteral("https://127.0.0.1/login");
        rWebInterParam.RequestTimeoutMs = 1000;
        TfrmSM* target = &form;
        const auto gate = std::make_shared<PeerGate>();
        const auto release = qScopeGuard([gate] { gate->open(); });
        m_standIns.platform->setOverride([target, gate](const httplib::Request& request, httplib::Response&) {
            if (request.path.find("/loginTasks/") == std::string::npos)
                return false;
            // The bidder closes the window while the poll is out; the platform says nothing until the
            // test has seen the window close.
            QCoreApplication::postEvent(target, new QCloseEvent);
            gate->wait();
            return true; // answered (with nothing) here: the stand-in counts no poll
        });
        form.tmr1->setInterval(20);
        form.tmr1->start();
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, &form, &QDialog::accept);
        guard.start(20000);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        const qint64 elapsed = clock.elapsed();
        gate->open();
        // The poll ran out at the request time-out; a loaded machine may take far longer to notice.
        QVERIFY2(elapsed >= 1000 && elapsed < 1000 + 30000, qPrintable(QString::number(elapsed)));
        QVERIFY(!form.tmr1->isActive());
        QCOMPARE(m_standIns.platform->pollCount(form.sTaskID), 0); // answered by the override alone
        QCOMPARE(m_standIns.platform->requests().size(), 3);       // token, task, one poll
        QVERIFY(sPublicKey.isEmpty());
    }

    // An address longer than a QR code holds leaves nothing to scan: the window closes at once and
    // polls never.
    void addressTooLongForACodeEndsTheLogin() {
        TfrmSM form;
        form.sTaskID = createTask();
        QVERIFY(!form.sTaskID.isEmpty());
        form.sQRUrl = QStringLiteral("https://sign.example/") + QString(3000, QLatin1Char('q'));
        form.tmr1->setInterval(20);
        form.tmr1->start();
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, &form, &QDialog::accept);
        guard.start(20000);
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        QVERIFY(!form.tmr1->isActive());
        QCOMPARE(m_standIns.platform->pollCount(form.sTaskID), 0);
    }

    void closedBeforeFirstTickPollsNever() {
        TfrmSM form;
        form.sTaskID = createTask();
        form.sQRUrl = QStringLiteral("https://127.0.0.1/login");
        form.tmr1->start();
        QTimer::singleShot(50, &form, &QWidget::close);
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        QVERIFY(!form.tmr1->isActive());
        QCOMPARE(m_standIns.platform->pollCount(form.sTaskID), 0);
    }
};

VELMORANT_TEST_MAIN(TestFrmSM)
#include "tst_frmsm.moc"
