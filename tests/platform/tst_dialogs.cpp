// The real message boxes of the dialog service, run in their own event loop.

#include "platform/dialogs.h"
#include "tests/support/testmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

class TestDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A box shows its caption as given. An empty caption stays blank: the window system would put
    // the program's name in place of an empty title.
    void captionIsExactlyTheGivenOne_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        QTest::newRow("提示") << "提示"
                              << "提示";
        QTest::newRow("empty") << ""
                               << " ";
    }
    void captionIsExactlyTheGivenOne() {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QString title;
        QTimer::singleShot(0, [&title] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            box->button(QMessageBox::Cancel)->click();
        });
        QtDialogs dialogs;
        const MsgResult answer = dialogs.message(nullptr, QStringLiteral("确定要取消关联吗？"), caption,
                                                 MsgIcon::Information, MsgButtons::OkCancel, MsgResult::Ok);
        QCOMPARE(answer, MsgResult::Cancel);
        QCOMPARE(title, shown);
    }
};

VELMORANT_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
