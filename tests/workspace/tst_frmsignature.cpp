// The seal-and-link dialog: opening, its review items with typed page lists, and the save on closing.

#include "platform/components.h"
#include "platform/pdfseals.h"
#include "platform/raizecontrols.h"
#include "platform/spaddin.h"
#include "platform/spapplication.h"
#include "platform/spdocument.h"
#include "tests/support/adapters/messagetexts.h"
#include "tests/support/adapters/whenshown.h"
#include "tests/support/platform/testmain.h"
#include "tests/workspace/reviewfixture.h"
#include "workspace/frmmain.h"
#include "workspace/frmsetglpage.h"
#include "workspace/frmsignature.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QToolButton>

namespace {
// Rows of the dialog's item grid, in the order the fixture stores them, so a Row value is also the
// model row that select() uses; LicenceScoring is the second row with the same element as Licence.
enum Row { Licence, Authorisation, References, LicenceScoring };
// Shown when the link button is pressed on an item that already has pages, before any page window
// opens.
const QString kAlreadyLinked = QStringLiteral("该评审项已关联到投标文件，请先取消关联后再进行关联");
// Shown when the typed page list is refused; the page window then stays open.
const QString kBadPages = QStringLiteral("页码输入有误，请重新输入");
const QString kUnlinkQuestion = MessageTexts::kConfirmUnlink;
const QString kLinkFailed = MessageTexts::kLinkFailed;
const QString kUnlinkFailed = MessageTexts::kUnlinkFailed;

// Joins folder and file name so the result compares directly with the fixture's full paths; a
// viewer with no active document gives an empty string instead of failing.
QString shownFile(TSPApplication* viewer) {
    ISPDocument* doc = viewer->ActiveDocument();
    return doc ? doc->Folder() + doc->FileName() : QString();
}

// Ends the dialog's modal loop also when a check of the test failed on the way.
struct CloseAtEnd {
    QDialog* dialog;
    ~CloseAtEnd() {
        // On the passing path the callback has already closed the dialog, so reject() is called
        // only if it is still showing.
        if (dialog->isVisible())
            dialog->reject();
    }
};
} // namespace

// Each test gets a fresh fixture from init() and checks what the dialog writes against both the
// database (storedLocations) and its in-memory grid (gridLocations).
class TestFrmSignature : public QObject {
    Q_OBJECT

private:
    // The project, database rows and files that every test works on.
    std::unique_ptr<ReviewFixture> fixture;
    // Held here so tests can show the dialog without a modal loop; cleanup() destroys it before
    // the fixture.
    std::unique_ptr<TfrmSignature> dialog;

    // The dialog shown without its modal loop, on the bid document.
    TfrmSignature* showDialog() {
        // The dialog is given the bid document through both path members before show(), and the
        // tests expect it to load the file when shown.
        dialog = std::make_unique<TfrmSignature>();
        dialog->sPdfFile = dialog->sTBFile = fixture->bidFile();
        dialog->show();
        return dialog.get();
    }
    void select(Row row) {
        // Column 1 is used for the index; only the row matters for which item the buttons act on.
        dialog->cxGrid1DBTableView1->setCurrentIndex(dialog->MemTableEhMTFile->index(row, 1));
    }
    QStringList gridLocations() const {
        // The Location column of the dialog's memory table, which is what the grid shows and may
        // differ from the stored rows if a reload is skipped.
        return ReviewFixture::column(dialog->MemTableEhMTFile, QStringLiteral("Location"));
    }
    // Dereferences the active document, so it is only called when the bid file exists.
    int shownPage() const { return dialog->SPApplication1->ActiveDocument()->CurrentPage(); }
    // Answers the next page window with a typed text; a refused text is followed by "关闭".
    static void answerPageWindow(const QString& text, bool* stayedOpen = nullptr) {
        // Registers the answer before the window exists, so callers must call this before the
        // button that opens the page window.
        whenShown<TfrmSetGLPage>([text, stayedOpen](TfrmSetGLPage* w) {
            w->edtym->setText(text);
            // btn2 submits the text; a window still visible afterwards means the text was refused.
            w->btn2->click();
            if (stayedOpen)
                *stayedOpen = w->isVisible();
            // Closing with scGPButton1 ends the page window's loop so the calling button's handler
            // can return.
            if (w->isVisible())
                w->scGPButton1->click();
        });
    }

private Q_SLOTS:
    void init() {
        fixture = std::make_unique<ReviewFixture>();
        // The message log is shared across tests, so it is emptied for texts() to see only this
        // test's messages.
        scriptedDialogs().clear();
    }
    void cleanup() {
        dialog.reset();
        fixture.reset();
    }

    void openingRefused_data() {
        QTest::addColumn<bool>("projectOpen");
        QTest::addColumn<QString>("message");
        QTest::newRow("no project") << false << QStringLiteral("请选择一个项目");
        QTest::newRow("no bid document") << true << QStringLiteral("请先新增一个投标文件");
    }
    void openingRefused() {
        QFETCH(bool, projectOpen);
        QFETCH(QString, message);
        // Removing every file row leaves the project with no bid document.
        QVERIFY(DM->ExcSQL(QStringLiteral("delete from tFile")));
        if (!projectOpen)
            sCurPrjName.clear();
        // The main window is never shown; the handler is called directly.
        TfrmMain main;
        main.btnQZClick();
        QCOMPARE(scriptedDialogs().texts(), QStringList{message});
        QCOMPARE(scriptedDialogs().shown.first().caption, MessageTexts::kInfoCaption);
        // The global dialog pointer stays null, so no dialog is left behind after a refusal.
        QCOMPARE(frmSignature, nullptr);
    }

    // The opener fills the selector from the bid files (the last attachment wins) and shows the
    // bid document beside the items; the selector switches documents.
    void openingShowsBidDocumentAndItems() {
        // Both stored paths contain an apostrophe and non-ASCII characters, and are resolved to
        // real files through fixture->file().
        const QString first = QStringLiteral("Project\\演示'项目\\TBFile\\File\\清单一.pdf");
        const QString second = QStringLiteral("Project\\演示'项目\\TBFile\\File\\清单二.pdf");
        for (const QString& stored : {first, second}) {
            fixture->addFile(5, stored);
            fixture->writePdf(stored, 2);
        }
        TfrmMain main;
        bool checked = false;
        // The callback runs while btnQZClick is inside the dialog's modal loop; checked proves it
        // ran at all.
        whenShown<TfrmSignature>([&](TfrmSignature* d) {
            const CloseAtEnd guard{d};
            checked = true;
            QCOMPARE(d->windowTitle(), QStringLiteral("签章"));
            QCOMPARE(d->parent(), &main);
            QVERIFY(d->pdfrdr1);
            QCOMPARE(shownFile(d->SPApplication1), fixture->bidFile());
            QVERIFY(!d->SPApplication1->sealButton()->isHidden()); // seals can be placed
            QVERIFY(d->pnl3->isHidden());
            QCOMPARE(d->btn3->Options.ShapeStyle, TscGPButton::scgpRect); // not styled
            QStringList entries;
            for (int i = 0; i < d->cbbSelectFile->count(); ++i)
                entries.append(d->cbbSelectFile->itemText(i));
            // The bid document comes first, then one entry per attachment with the same label;
            // sQDFile holds the second path, so the later attachment is the one kept.
            QCOMPARE(entries, QStringList({"投标文件", "投标清单文件", "投标清单文件"}));
            QCOMPARE(d->cbbSelectFile->currentText(), QStringLiteral("投标文件"));
            QCOMPARE(d->sFileKind, QStringLiteral("投标文件"));
            QCOMPARE(d->sQDFile, fixture->file(second));
            QCOMPARE(ReviewFixture::column(d->MemTableEhMTFile, QStringLiteral("Element")),
                     QStringList({"营业执照", "法定代表人's授权书", "类似业绩", "营业执照"}));
            QCOMPARE(d->cxGrid1DBTableView1->currentIndex().row(), 0);

            // Switching the selector replaces the viewer's document, and switching back restores
            // the bid document.
            d->cbbSelectFileSelect(1);
            QCOMPARE(shownFile(d->SPApplication1), fixture->file(second));
            d->cbbSelectFileSelect(0);
            QCOMPARE(shownFile(d->SPApplication1), fixture->bidFile());
            d->close();
        });
        main.btnQZClick();
        QVERIFY(checked);
        QCOMPARE(frmSignature, nullptr);
        // A normal open and close shows no message box.
        QVERIFY(scriptedDialogs().shown.isEmpty());
    }

    // The bid viewer lets go of the file while the dialog has it (keeping what was placed in it);
    // the dialog's seals reach the file when it closes and the bid viewer shows them afterwards.
    void closingSavesSealsInPlace() {
        TfrmMain& main = *fixture->showWindow();
        main.scbtnTBWJ->click();
        // A seal placed in the main window's viewer before the dialog opens; it is expected to be
        // written to the file when that viewer lets go of it.
        main.SPApplication2->placeSeal(1, QPointF(200, 300));
        bool checked = false;
        whenShown<TfrmSignature>([&](TfrmSignature* d) {
            const CloseAtEnd guard{d};
            checked = true;
            // While the dialog is open the main viewer holds no document, and the file already
            // carries the one seal from 314.
            QVERIFY(!main.SPApplication2->ActiveDocument());
            QCOMPARE(PdfSeals::countSeals(fixture->bidFile()), 1);
            d->SPApplication1->placeSeal(2, QPointF(300, 400));
            d->SPApplication1->placeSeal(3, QPointF(300, 400));
            d->close();
        });
        main.btnQZClick();
        QVERIFY(checked);
        // A zero exit status from qpdf --check means the saved file is still structurally valid.
        QCOMPARE(TestPdf::qpdfTool({QStringLiteral("--check"), fixture->bidFile()}), 0);
        // One seal from the main viewer plus two from the dialog gives 3.
        QCOMPARE(PdfSeals::countSeals(fixture->bidFile()), 3);
        QCOMPARE(shownFile(main.SPApplication2), fixture->bidFile());
        QCOMPARE(main.SPApplication2->ActiveDocument()->SealCount(), 3);
        QCOMPARE(main.MemTableEhTBSig->RecordCount(), 4);
        main.hide();
    }

    // A bid row without its file: an empty viewer, links still work, and nothing is written.
    void missingFileLinksAndWritesNothing() {
        // The file row stays in the database while the PDF itself is gone.
        QFile::remove(fixture->bidFile());
        TfrmSignature* d = showDialog();
        QVERIFY(!d->SPApplication1->ActiveDocument());
        select(Authorisation);
        // Authorisation has no pages yet, so the jump has nothing to go to; linking afterwards
        // must still work.
        d->btn1Click();
        answerPageWindow(QStringLiteral("6"));
        d->btn3Click();
        // Only the Authorisation row changes, to the typed "6".
        QCOMPARE(fixture->storedLocations(), QStringList({"12,32,84", "6", "3,5", "40"}));
        d->close();
        QVERIFY(d->isHidden());
        // Closing must not create the missing file.
        QVERIFY(!QFile::exists(fixture->bidFile()));
    }

    // Surrounding blanks are trimmed and an empty text or page 0 is accepted; any empty part
    // between commas is refused, with the row left empty.
    void typedPageTexts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("one page") << "7"
                                  << "7" << false;
        QTest::newRow("several") << "12,32,84"
                                 << "12,32,84" << false;
        QTest::newRow("blanks around") << " 12,32 "
                                       << "12,32" << false;
        QTest::newRow("page 0") << "0"
                                << "0" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
        QTest::newRow("leading comma") << ",12"
                                       << "" << true;
        QTest::newRow("trailing comma") << "12,"
                                        << "" << true;
        QTest::newRow("two commas") << "12,,32"
                                    << "" << true;
        QTest::newRow("only a comma") << ","
                                      << "" << true;
    }
    void typedPageTexts() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        TfrmSignature* d = showDialog();
        select(Authorisation);
        bool stayedOpen = false;
        answerPageWindow(typed, &stayedOpen);
        d->btn3Click();
        // The window stays open exactly when the text is refused.
        QCOMPARE(stayedOpen, refused);
        QCOMPARE(scriptedDialogs().texts(), refused ? QStringList{kBadPages} : QStringList());
        if (refused) {
            QCOMPARE(scriptedDialogs().shown.first().caption, QString());
            QCOMPARE(scriptedDialogs().shown.first().icon, MsgIcon::Information);
        }
        // Authorisation starts empty, so a refused text leaves it empty in both the database and
        // the grid.
        QCOMPARE(fixture->storedLocations(), QStringList({"12,32,84", stored, "3,5", "40"}));
        QCOMPARE(gridLocations(), QStringList({"12,32,84", stored, "3,5", "40"}));
        // The global page window pointer is null again once the window is closed.
        QCOMPARE(frmSetGLPage, nullptr);
    }

    // The page window is styled when shown and takes only digits and commas from the keyboard.
    void pageWindowStyledAndFiltersKeys() {
        // Built directly, without the signature dialog, to check only its input rules.
        TfrmSetGLPage window;
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("设置关联页码"));
        QCOMPARE(window.btn2->Options.ShapeStyle, TscGPButton::scgpRoundedRect);
        QCOMPARE(window.focusWidget(), window.edtym);
        QTest::keyClicks(window.edtym, QStringLiteral("1a2, 3;4Z"));
        // Letters, the space and the semicolon are dropped: "1a2, 3;4Z" keeps 1, 2, the comma, 3
        // and 4.
        QCOMPARE(window.edtym->text(), QStringLiteral("12,34"));
        QTest::keyClick(window.edtym, Qt::Key_Backspace);
        QCOMPARE(window.edtym->text(), QStringLiteral("12,3"));
        // Nor can letters come in by a paste from the keyboard or the context menu, or by a drop;
        // digits and commas can.
        QGuiApplication::clipboard()->setText(QStringLiteral("4a"));
        QTest::keySequence(window.edtym, QKeySequence::Paste);
        // The paste of "4a" is refused as a whole, not filtered: the text stays "12,3" rather than
        // becoming "12,34".
        QCOMPARE(window.edtym->text(), QStringLiteral("12,3"));
        std::unique_ptr<QMenu> menu(window.edtym->createStandardContextMenu());
        QAction* paste = nullptr;
        // The action is found by the untranslated text of Qt's standard menu entry.
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QStringLiteral("&Paste")))
                paste = action;
        QVERIFY(paste);
        paste->trigger();
        QCOMPARE(window.edtym->text(), QStringLiteral("12,3"));
        // A direct insert of a letter is refused the same way.
        window.edtym->insert(QStringLiteral("x"));
        QCOMPARE(window.edtym->text(), QStringLiteral("12,3"));
        QGuiApplication::clipboard()->setText(QStringLiteral(",45"));
        paste->trigger();
        // A pasted ",45" is accepted and appended at the cursor, giving "12,3,45".
        QCOMPARE(window.edtym->text(), QStringLiteral("12,3,45"));
        window.scGPButton1->click();
        // scGPButton1 closes the window as rejected.
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }

    // A linked item is refused without a page window; after an unlink it can be linked again, and
    // the jump starts at the first page of the new list.
    void relinkAfterUnlink() {
        TfrmSignature* d = showDialog();
        select(Licence);
        QList<int> pages;
        for (int i = 0; i < 4; ++i) {
            d->btn1->click();
            pages.append(shownPage());
        }
        // Each press shows the next page of the item's list "12,32,84" and wraps round to the
        // first after the last.
        QCOMPARE(pages, QList<int>({12, 32, 84, 12}));

        // Licence already has pages, so this is refused before any page window appears.
        d->btn3Click();
        QCOMPARE(scriptedDialogs().texts(), QStringList{kAlreadyLinked});
        QCOMPARE(scriptedDialogs().shown.first().caption, QString());

        scriptedDialogs().clear();
        d->btn2Click();
        QCOMPARE(scriptedDialogs().shown.first().defaultButton, MsgResult::Ok);
        // The default answer to the question unlinks; only Licence's row is cleared.
        QCOMPARE(fixture->storedLocations(), QStringList({"", "", "3,5", "40"}));
        answerPageWindow(QStringLiteral("2,4"));
        d->btn3Click();
        QCOMPARE(gridLocations(), QStringList({"2,4", "", "3,5", "40"}));
        d->btn1->click();
        QCOMPARE(shownPage(), 2);
        d->btn1->click();
        // After relinking, the jump restarts from the first page of the new list (2, then 4)
        // instead of continuing from the old position.
        QCOMPARE(shownPage(), 4);
        // The grid has no double-click jump.
        Q_EMIT d->cxGrid1DBTableView1->doubleClicked(d->MemTableEhMTFile->index(0, 1));
        QCOMPARE(shownPage(), 4);
    }

    // A refused update is said to have failed; the reloaded list shows what is stored.
    void refusedLinkOrUnlinkIsShownAsFailed_data() {
        QTest::addColumn<bool>("link");
        QTest::newRow("link") << true;
        QTest::newRow("unlink") << false;
    }
    void refusedLinkOrUnlinkIsShownAsFailed() {
        QFETCH(bool, link);
        TfrmSignature* d = showDialog();
        select(link ? Authorisation : References);
        // These triggers make every update of either review table fail, whichever table holds the
        // selected item.
        QVERIFY(DM->ExcSQL(QStringLiteral("create trigger refuse before update on tScoringReview "
                                          "begin select raise(abort, 'refused'); end")));
        QVERIFY(DM->ExcSQL(QStringLiteral("create trigger refuse2 before update on tPassReview "
                                          "begin select raise(abort, 'refused'); end")));
        if (link) {
            answerPageWindow(QStringLiteral("2,4"));
            d->btn3->click();
        } else {
            // OK lets the unlink go past its question to the update that fails.
            scriptedDialogs().setNextAnswer(MsgResult::Ok);
            d->btn2->click();
        }
        QCOMPARE(scriptedDialogs().texts(),
                 (link ? QStringList{kLinkFailed} : QStringList{kUnlinkQuestion, kUnlinkFailed}));
        // Both the database and the reloaded grid still show the starting values.
        const QStringList unchanged = {"12,32,84", "", "3,5", "40"};
        QCOMPARE(fixture->storedLocations(), unchanged);
        QCOMPARE(gridLocations(), unchanged);
    }

    // The question comes first, OK by default; the list is loaded again (selection on the first row).
    void unlinkAsksFirst_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("stored");
        const QStringList unchanged = {"12,32,84", "", "3,5", "40"};
        QTest::newRow("OK") << int(References) << int(MsgResult::Ok)
                            << QStringList({"12,32,84", "", "", "40"});
        // Cancel leaves everything as it was.
        QTest::newRow("Cancel") << int(References) << int(MsgResult::Cancel) << unchanged;
        // An item without pages still asks the question, and OK then changes nothing.
        QTest::newRow("unlinked item") << int(Authorisation) << int(MsgResult::Ok) << unchanged;
        // Unlinking the fourth row clears the first row's pages while the fourth keeps "40".
        QTest::newRow("in both tables")
            << int(LicenceScoring) << int(MsgResult::Ok) << QStringList({"", "", "3,5", "40"});
    }
    void unlinkAsksFirst() {
        QFETCH(int, row);
        QFETCH(int, answer);
        QFETCH(QStringList, stored);
        TfrmSignature* d = showDialog();
        select(Row(row));
        scriptedDialogs().setNextAnswer(MsgResult(answer));
        d->btn2->click();
        QCOMPARE(scriptedDialogs().texts(), QStringList{kUnlinkQuestion});
        QCOMPARE(scriptedDialogs().shown.first().caption, MessageTexts::kInfoCaption);
        QCOMPARE(fixture->storedLocations(), stored);
        QCOMPARE(gridLocations(), stored);
        // After OK on a linked item the list is reloaded and the selection returns to row 0; with
        // Cancel or an unlinked item it stays, e.g. Authorisation stays on row 1.
        QCOMPARE(d->cxGrid1DBTableView1->currentIndex().row(),
                 answer == int(MsgResult::Ok) && row != Authorisation ? 0 : row);
    }
};

VELMORANT_TEST_MAIN(TestFrmSignature)
#include "tst_frmsignature.moc"
