// The real message boxes of the dialog service, run in their own event loop.

#include "adapters/chinesetexts.h"
#include "platform/dialogs.h"
#include "tests/support/platform/testmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMap>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

// Each test arms a zero-delay timer and then opens a modal dialog. The timer fires only inside the
// dialog's own event loop, where it inspects the active modal widget and closes it, so that the
// blocking call returns.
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
        // An empty caption is expected to come back from the box as one space, not as an empty
        // title.
        QTest::newRow("empty") << ""
                               << " ";
    }
    void captionIsExactlyTheGivenOne() {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QString title;
        // The lambda captures title by reference; this is valid because message() does not return
        // until the box is closed.
        QTimer::singleShot(0, [&title] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If no message box is the active modal widget, title stays empty and the comparison
            // below fails.
            if (!box)
                return;
            title = box->windowTitle();
            // Cancel is clicked, not the default Ok passed in, so the answer has to come from the
            // button actually clicked.
            box->button(QMessageBox::Cancel)->click();
        });
        QtDialogs dialogs;
        const MsgResult answer = dialogs.message(nullptr, QStringLiteral("确定要取消关联吗？"), caption,
                                                 MsgIcon::Information, MsgButtons::OkCancel, MsgResult::Ok);
        QCOMPARE(answer, MsgResult::Cancel);
        QCOMPARE(title, shown);
    }

    // The open and save dialogs list a folder's entries with their kind and time in Chinese, whatever
    // the machine's own locale (the tests run under C.UTF-8).
    void fileDialogsListKindsAndTimesInChinese_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }
    void fileDialogsListKindsAndTimesInChinese() {
        QFETCH(bool, save);
        installChineseTexts();
        QTemporaryDir folder;
        // One folder plus the two files below gives the three rows the view is waited for.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("资料")));
        // Both files get one fixed modification time, so a single expected string checks both
        // rows. The folder's time is never compared.
        const QDateTime stamp(QDate(2025, 3, 5), QTime(14, 7));
        for (const QString& name : {QStringLiteral("标书.pdf"), QStringLiteral("说明")}) {
            QFile f(folder.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }

        // Each entry maps a displayed name to the texts of its kind column and its time column.
        QMap<QString, QStringList> listed; // name → kind, time
        QTimer::singleShot(0, [&listed] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // If no tree view has this object name, listed stays empty and every comparison below
            // fails.
            auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            if (view &&
                QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) == 3; }, 60000)) {
                const QAbstractItemModel* m = view->model();
                for (int row = 0; row < 3; ++row) {
                    auto cell = [&](int column) {
                        return m->index(row, column, view->rootIndex()).data().toString();
                    };
                    // Columns 2 and 3 are read as kind and modification time; column 1 is skipped.
                    listed[cell(0)] = QStringList{cell(2), cell(3)};
                }
            }
            // Runs whether or not the rows were read, so the blocking open or save call always
            // returns.
            dialog->reject();
        });
        QtDialogs dialogs;
        const QString chosen =
            save ? dialogs.saveFileName(nullptr, QStringLiteral("保存"), QStringLiteral("所有文件 (*)"),
                                        folder.filePath(QStringLiteral("新文件.pdf")))
                 : dialogs.openFileName(nullptr, QStringLiteral("打开"), QStringLiteral("所有文件 (*)"),
                                        folder.path());
        // A rejected dialog returns an empty name.
        QVERIFY(chosen.isEmpty());
        // The expected form has month and day without leading zeros, a 24-hour hour and minutes
        // padded to two digits.
        const QString time = QStringLiteral("2025/3/5 14:07");
        // For the folder only the kind is checked, since its time changed when the files were
        // created.
        QCOMPARE(listed.value(QStringLiteral("资料")).value(0), QStringLiteral("文件夹"));
        QCOMPARE(listed.value(QStringLiteral("标书.pdf")), (QStringList{QStringLiteral("pdf 文件"), time}));
        QCOMPARE(listed.value(QStringLiteral("说明")), (QStringList{QStringLiteral("文件"), time}));
    }
};

VELMORANT_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
