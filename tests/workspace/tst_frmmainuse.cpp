// The main window as the bidder works with it: where the keyboard focus goes, how the grids share
// their width, and how the project name and the message pane fit the window.

#include "adapters/memtable.h"
#include "platform/components.h"
#include "store/datamodule.h"
#include "tests/support/platform/testmain.h"
#include "tests/workspace/reviewfixture.h"
#include "workspace/frmmain.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>

class TestFrmMainUse : public QObject {
    Q_OBJECT

    std::unique_ptr<ReviewFixture> fixture;

    // Two files on each side, so that an arrow key has somewhere to go.
    void addListRows() {
        for (int side : {0, 1})
            for (const QString& name : {QStringLiteral("一.pdf"), QStringLiteral("二.pdf")})
                QVERIFY(DM->ExcSQL(
                    QStringLiteral("insert into tFile (PrjName,FileZTType,FileName,FileType,FilePath) "
                                   "values (?,?,?,?,?)"),
                    {ReviewFixture::kProject, side, name, side == 0 ? 2 : 5,
                     QString(QStringLiteral("Project\\x\\") + name)}));
    }

    TfrmMain* showWindow() { return fixture->showWindowOnOpenedProject({1400, 900}); }

    // Column widths of a view's shown columns.
    static QList<int> shownWidths(const TcxGridDBTableView* view) {
        QList<int> widths;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c))
                widths.append(view->columnWidth(c));
        return widths;
    }

private Q_SLOTS:
    void init() {
        fixture = std::make_unique<ReviewFixture>();
        addListRows();
        scriptedDialogs().clear();
    }
    void cleanup() { fixture.reset(); }

    // Every operation that hands the focus back to a grid leaves the keyboard working in it.
    void focusBackToTheGridMovesWithArrowKeys_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("section 3") << "section 3";
        QTest::newRow("section 5") << "section 5";
        QTest::newRow("jump in the review list") << "jump";
        QTest::newRow("attachment opened") << "open attachment";
    }
    void focusBackToTheGridMovesWithArrowKeys() {
        QFETCH(QString, step);
        TfrmMain* frm = showWindow();
        TcxGridDBTableView* view = nullptr;
        if (step == QLatin1String("section 3")) {
            frm->scbtnZBWJFJ->click();
            view = frm->cxgrdbtblvw1;
        } else if (step == QLatin1String("section 5")) {
            frm->scbtnTBWJFJ->click();
            view = frm->cxgrdbtblvwGrid4DBTableView1;
        } else if (step == QLatin1String("jump")) {
            frm->scbtnTBWJ->click();
            frm->btn6->click();
            view = frm->cxgrdbtblvwGrid1DBTableView1;
        } else {
            frm->scbtnTBWJFJ->click();
            frm->scbtnXMXX->setFocus();
            frm->btn1->click(); // the file is missing: nothing opens, the focus still returns
            view = frm->cxgrdbtblvwGrid4DBTableView1;
        }
        QCOMPARE(frm->focusWidget(), view);
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(frm->focusWidget(), Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 1);
    }

    // The grids share their width in the proportions of their design widths, whatever the width.
    void columnsKeepTheirDesignProportions_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("viewName");
        QTest::addColumn<QList<int>>("design");
        QTest::newRow("review items") << 4 << "cxgrdbtblvwGrid1DBTableView1" << QList<int>{100, 180, 103};
        QTest::newRow("tender files") << 3 << "cxgrdbtblvw1" << QList<int>{250, 250, 300};
        QTest::newRow("bid attachments") << 5 << "cxgrdbtblvwGrid4DBTableView1" << QList<int>{250, 250, 300};
    }
    void columnsKeepTheirDesignProportions() {
        QFETCH(int, section);
        QFETCH(QString, viewName);
        QFETCH(QList<int>, design);
        TfrmMain* frm = showWindow();
        const QList<TscGPButton*> buttons = {frm->scbtnXMXX,  frm->scbtnZBWJ,   frm->scbtnZBWJFJ,
                                             frm->scbtnTBWJ,  frm->scbtnTBWJFJ, frm->scbtnKBYLB,
                                             frm->scbtnSCTBWJ};
        buttons.at(section - 1)->click();
        auto* view = frm->findChild<TcxGridDBTableView*>(viewName);
        QVERIFY(view);
        int designTotal = 0;
        for (int w : design)
            designTotal += w;
        for (int width : {1300, 900}) {
            frm->resize(width, 900);
            QTest::qWait(0);
            const QList<int> widths = shownWidths(view);
            QCOMPARE(widths.size(), design.size());
            int total = 0;
            for (int w : widths)
                total += w;
            QVERIFY2(qAbs(total - view->viewport()->width()) <= 1,
                     qPrintable(QStringLiteral("%1 of %2").arg(total).arg(view->viewport()->width())));
            for (int i = 0; i < design.size(); ++i) {
                const double expected = double(total) * design.at(i) / designTotal;
                QVERIFY2(
                    qAbs(widths.at(i) - expected) <= 2.0,
                    qPrintable(
                        QStringLiteral("column %1: %2, expected %3").arg(i).arg(widths.at(i)).arg(expected)));
            }
        }
    }

    // A long project name is elided with the full name as its tooltip; the window's minimum width
    // stays what it is for a short name.
    void longProjectNameNeverWidensTheWindow() {
        sCurPrjName = QStringLiteral("短");
        const int shortMinimum = showWindow()->minimumSizeHint().width();
        fixture->closeWindow();

        const QString longName = QString(300, QChar(u'长'));
        sCurPrjName = longName;
        TfrmMain* frm = showWindow();
        QCOMPARE(frm->minimumSizeHint().width(), shortMinimum);
        QVERIFY(frm->lblPrjName->minimumSizeHint().width() < 200);
        QCOMPARE(frm->lblPrjName->toolTip(), longName);
        QCOMPARE(frm->lblPrjName->text(), longName);
        frm->resize(1000, 700);
        QTest::qWait(0);
        QVERIFY(frm->btnabt->mapTo(frm, QPoint(frm->btnabt->width(), 0)).x() <= frm->width());
    }

    void messagePaneShowsBothScrollBars() {
        TfrmMain* frm = showWindow();
        QCOMPARE(frm->redtDB->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(frm->redtDB->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
};

VELMORANT_TEST_MAIN(TestFrmMainUse)
#include "tst_frmmainuse.moc"
