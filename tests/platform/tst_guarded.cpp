#include "adapters/apperror.h"
#include "platform/guarded.h"
#include "tests/support/platform/testmain.h"

#include <QPushButton>
#include <QSpinBox>

// Signal handlers catch their own errors: the error is shown as the application's handler shows it,
// and the signal's emission (and every later connection) goes on as if the handler had returned.
class TstGuarded : public QObject {
    Q_OBJECT
public:
    int clicks = 0;
    void failingClick() { throw AppError(QStringLiteral("项目名称不能为空")); }

private Q_SLOTS:
    void init() { scriptedDialogs().clear(); }

    void errorsAreShownAndLaterConnectionsRun_data() {
        QTest::addColumn<bool>("memberFunction");
        QTest::newRow("member function") << true;
        QTest::newRow("lambda") << false;
    }
    void errorsAreShownAndLaterConnectionsRun() {
        QFETCH(bool, memberFunction);
        QPushButton button;
        if (memberFunction)
            connect(&button, &QPushButton::clicked, this, guarded(this, &TstGuarded::failingClick));
        else
            connect(&button, &QPushButton::clicked, this,
                    guarded([] { throw std::runtime_error("disk full"); }));
        bool laterRan = false;
        connect(&button, &QPushButton::clicked, this, [&] { laterRan = true; });

        button.click(); // emitted directly, outside any event the application's handler would see
        QVERIFY(laterRan);
        QCOMPARE(scriptedDialogs().shown.size(), 1);
        QCOMPARE(scriptedDialogs().shown[0].text, memberFunction
                                                      ? QStringLiteral("项目名称不能为空")
                                                      : QStringLiteral("操作未能完成（disk full）"));
        QCOMPARE(scriptedDialogs().shown[0].icon, MsgIcon::Error);
    }

    void handlersGetTheSignalsArguments() {
        QSpinBox box;
        int seen = -1;
        connect(&box, &QSpinBox::valueChanged, this, guarded([&](int value) { seen = value; }));
        box.setValue(7);
        QCOMPARE(seen, 7);
        QVERIFY(scriptedDialogs().shown.isEmpty());
    }
};

VELMORANT_TEST_MAIN(TstGuarded)
#include "tst_guarded.moc"
