// The show event of the program's dialogs: FormShow on every show the program asks for, never on one
// the window system makes.

#include "platform/formdialog.h"
#include "tests/support/platform/testmain.h"

#include <QShowEvent>
#include <QtTest/qtestspontaneevent.h>

namespace {

class CountingDialog : public TFormDialog {
public:
    int shows = 0;
    bool visibleWhenShown = false;

protected:
    void FormShow() override {
        ++shows;
        visibleWhenShown = isVisible();
    }
};

} // namespace

class TestFormDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formShowRunsOnEveryShowOfTheProgramOnly() {
        CountingDialog dialog;
        dialog.show();
        QCOMPARE(dialog.shows, 1);
        QVERIFY(dialog.visibleWhenShown);

        QShowEvent bySystem;
        QSpontaneKeyEvent::setSpontaneous(&bySystem);
        static_cast<QObject&>(dialog).event(&bySystem); // sendEvent would clear the flag
        QVERIFY(bySystem.spontaneous());
        QCOMPARE(dialog.shows, 1);

        dialog.hide();
        dialog.show();
        QCOMPARE(dialog.shows, 2);
    }
};

VELMORANT_TEST_MAIN(TestFormDialog)
#include "tst_formdialog.moc"
