// The bid-document section's review-item list: its content, jumps through linked pages, link and unlink.

#include "adapters/apperror.h"
#include "platform/components.h"
#include "platform/spapplication.h"
#include "platform/spdocument.h"
#include "tests/support/adapters/messagetexts.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/refusedread.h"
#include "tests/workspace/reviewfixture.h"
#include "workspace/frmmain.h"
#include "workspace/reviewitems.h"

namespace {
enum Row { Licence, Authorisation, References, LicenceScoring };
const QString kUnlinkQuestion = MessageTexts::kConfirmUnlink;
const QString kLinkFailed = MessageTexts::kLinkFailed;
const QString kUnlinkFailed = MessageTexts::kUnlinkFailed;
} // namespace

class TestReviewLinks : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ReviewFixture> fixture;

    // The main window on the bid-document section.
    TfrmMain* showSection() {
        TfrmMain* frm = fixture->showWindow();
        frm->scbtnTBWJ->click();
        scriptedDialogs().clear();
        return frm;
    }
    void select(Row row) {
        TfrmMain* frm = fixture->window();
        frm->cxgrdbtblvwGrid1DBTableView1->setCurrentIndex(frm->MemTableEhTBSig->index(row, 1));
    }
    int shownPage() const { return fixture->window()->SPApplication2->ActiveDocument()->CurrentPage(); }
    QStringList gridLocations() const {
        return ReviewFixture::column(fixture->window()->MemTableEhTBSig, QStringLiteral("Location"));
    }

private Q_SLOTS:
    void init() {
        fixture = std::make_unique<ReviewFixture>();
        scriptedDialogs().clear();
    }
    void cleanup() { fixture.reset(); }

    void listHoldsBothTablesInStoredOrder() {
        TfrmMain* frm = showSection();
        const TMemTableEh* list = frm->MemTableEhTBSig;
        QCOMPARE(ReviewFixture::column(list, QStringLiteral("type")),
                 QStringList({"资格审查", "资格审查", "商务", "资格审查"}));
        QCOMPARE(ReviewFixture::column(list, QStringLiteral("Element")),
                 QStringList({"营业执照", "法定代表人's授权书", "类似业绩", "营业执照"}));
        QCOMPARE(gridLocations(), QStringList({"12,32,84", "", "3,5", "40"}));
        QCOMPARE(frm->cxgrdbtblvwGrid1DBTableView1->currentIndex().row(), 0);
        QCOMPARE(list->headerData(2, Qt::Horizontal).toString(), QStringLiteral("页码"));
    }

    // Repeated jumps visit the item's pages in order and start again after the last; another item
    // starts at its first page, and coming back starts this one anew.
    void jumpCyclesThroughLinkedPages_data() {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("跳转") << true;
        QTest::newRow("double click") << false;
    }
    void jumpCyclesThroughLinkedPages() {
        QFETCH(bool, byButton);
        TfrmMain* frm = showSection();
        // The double click comes as the mouse gives it, on the selected row of the grid.
        auto jump = [&] {
            if (byButton)
                return frm->btn6->click();
            QAbstractItemView* view = frm->cxgrdbtblvwGrid1DBTableView1;
            const QPoint at = view->visualRect(view->currentIndex()).center();
            // A click on the row first, as the hand gives it before the second one.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        };
        frm->btn8->setFocus();
        select(Licence);
        QList<int> pages;
        for (int i = 0; i < 4; ++i) {
            jump();
            pages.append(shownPage());
        }
        QCOMPARE(pages, QList<int>({12, 32, 84, 12}));
        // The button gives the focus back to the grid (the mouse's double click puts it there itself).
        QCOMPARE(frm->focusWidget(), static_cast<QWidget*>(frm->cxgrdbtblvwGrid1DBTableView1));

        select(References);
        jump();
        QCOMPARE(shownPage(), 3);
        select(Licence);
        jump();
        QCOMPARE(shownPage(), 12);
        // An item with the same element text continues the remembered cycle.
        select(LicenceScoring);
        jump();
        QCOMPARE(shownPage(), 32);
        QVERIFY(scriptedDialogs().shown.isEmpty());
    }

    // A trailing comma adds no entry; an empty entry before a comma stays (and is no page number).
    void pageSplit_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("one page") << "7" << QStringList{"7"};
        QTest::newRow("three pages") << "12,32,84" << QStringList{"12", "32", "84"};
        QTest::newRow("trailing comma") << "12,32," << QStringList{"12", "32"};
        QTest::newRow("empty between") << "1,,2" << QStringList{"1", "", "2"};
        QTest::newRow("leading comma") << ",5" << QStringList{"", "5"};
        QTest::newRow("blank kept") << " 9" << QStringList{" 9"};
    }
    void pageSplit() {
        QFETCH(QString, location);
        QFETCH(QStringList, pages);
        QCOMPARE(ReviewItems::splitPages(location), pages);
    }

    // Link and unlink find an item by its texts as stored, whatever blanks, line breaks or other
    // spaces stand around them (texts pasted from spreadsheets often end in a line break).
    void itemWithSpacesAroundItsTextsLinksAndUnlinks_data() {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("type");
        QTest::newRow("full-width space") << QStringLiteral("投标保证金\u3000") << QStringLiteral("商务");
        QTest::newRow("no-break space") << QStringLiteral("投标保证金\u00a0") << QStringLiteral("商务\u00a0");
        QTest::newRow("trailing blank") << QStringLiteral("资格证明 ") << QStringLiteral("商务");
        QTest::newRow("line break") << QStringLiteral("资格证明\r\n") << QStringLiteral("商务\n");
        QTest::newRow("leading tab") << QStringLiteral("\t资格证明") << QStringLiteral(" 商务");
    }
    void itemWithSpacesAroundItsTextsLinksAndUnlinks() {
        QFETCH(QString, element);
        QFETCH(QString, type);
        ReviewFixture::addItem(QStringLiteral("tScoringReview"), type, element, QString());
        TfrmMain* frm = showSection();
        const int row = frm->MemTableEhTBSig->RecordCount() - 1;
        frm->cxgrdbtblvwGrid1DBTableView1->setCurrentIndex(frm->MemTableEhTBSig->index(row, 1));
        frm->SPApplication2->ActiveDocument()->GoToPage(6);
        frm->btn8->click();
        QCOMPARE(fixture->storedLocations().last(), QStringLiteral("6"));
        QCOMPARE(gridLocations().last(), QStringLiteral("6"));
        scriptedDialogs().setNextAnswer(MsgResult::Ok);
        frm->btn7->click();
        QCOMPARE(fixture->storedLocations().last(), QString());
    }

    void jumpOnUnlinkedItemStaysOnPage() {
        TfrmMain* frm = showSection();
        select(References);
        frm->btn6->click();
        select(Authorisation);
        frm->btn6->click();
        frm->cxgrdbtblvwGrid1DBTableView1DblClick();
        QCOMPARE(shownPage(), 3);
    }

    void pageEntryThatIsNoNumberRaises() {
        QVERIFY(DM->ExcSQL(
            QStringLiteral("update tScoringReview set Location='7,x' where pfElement='类似业绩'")));
        TfrmMain* frm = showSection();
        select(References);
        frm->btn6Click();
        QCOMPARE(shownPage(), 7);
        QVERIFY_THROWS_EXCEPTION(AppError, frm->btn6Click());
        QCOMPARE(frm->TZIndex, 1);
        QCOMPARE(frm->sTZTJ, QStringLiteral("类似业绩"));
    }

    // The page shown replaces the item's pages, in the database and in the grid row, without a
    // reload; the next jump goes to it.
    void linkStoresShownPage() {
        TfrmMain* frm = showSection();
        select(References);
        frm->btn6->click();
        QCOMPARE(shownPage(), 3);
        frm->SPApplication2->ActiveDocument()->GoToPage(7);
        frm->btn8->click();
        QCOMPARE(fixture->storedLocations(), QStringList({"12,32,84", "", "7", "40"}));
        QCOMPARE(gridLocations(), QStringList({"12,32,84", "", "7", "40"}));
        QCOMPARE(frm->cxgrdbtblvwGrid1DBTableView1->currentIndex().row(), int(References));
        QCOMPARE(frm->focusWidget(), frm->cxgrdbtblvwGrid1DBTableView1);
        frm->SPApplication2->ActiveDocument()->GoToPage(1);
        frm->btn6->click();
        QCOMPARE(shownPage(), 7);
        QVERIFY(scriptedDialogs().shown.isEmpty());
        // The other project's items are untouched.
        QCOMPARE(dbRows(fixture->dbFile(),
                        QStringLiteral("select Location from tScoringReview where PrjName=?"),
                        {QStringLiteral("其他项目")}),
                 QList<QStringList>({{QStringLiteral("2")}}));
    }

    // Both texts quoted: an apostrophe in the element and in the project name still finds the item.
    void linkItemWithApostrophe() {
        TfrmMain* frm = showSection();
        select(Authorisation);
        frm->SPApplication2->ActiveDocument()->GoToPage(9);
        frm->btn8->click();
        QCOMPARE(fixture->storedLocations(), QStringList({"12,32,84", "9", "3,5", "40"}));
    }

    // Type and element standing in both tables resolve to the preliminary item.
    void itemInBothTablesChangesPreliminaryRow() {
        TfrmMain* frm = showSection();
        select(LicenceScoring);
        frm->SPApplication2->ActiveDocument()->GoToPage(20);
        frm->btn8->click();
        QCOMPARE(fixture->storedLocations(), QStringList({"20", "", "3,5", "40"}));
        QCOMPARE(gridLocations(), QStringList({"12,32,84", "", "3,5", "20"}));
        frm->scbtnTBWJ->click();
        QCOMPARE(gridLocations(), QStringList({"20", "", "3,5", "40"}));
    }

    void unlinkAsksWithCancelAsDefault_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("OK") << int(MsgResult::Ok) << QStringList({"12,32,84", "", "", "40"});
        QTest::newRow("Cancel") << int(MsgResult::Cancel) << QStringList({"12,32,84", "", "3,5", "40"});
    }
    void unlinkAsksWithCancelAsDefault() {
        QFETCH(int, answer);
        QFETCH(QStringList, stored);
        TfrmMain* frm = showSection();
        select(References);
        frm->btn6->click();
        scriptedDialogs().setNextAnswer(MsgResult(answer));
        frm->btn7->click();
        QCOMPARE(scriptedDialogs().texts(), QStringList{kUnlinkQuestion});
        const auto& box = scriptedDialogs().shown.first();
        QCOMPARE(box.caption, MessageTexts::kInfoCaption);
        QCOMPARE(box.icon, MsgIcon::Information);
        QCOMPARE(box.buttons, MsgButtons::OkCancel);
        QCOMPARE(box.defaultButton, MsgResult::Cancel);
        QCOMPARE(fixture->storedLocations(), stored);
        QCOMPARE(gridLocations(), stored);
        // After an unlink the item is forgotten: a jump on it goes nowhere.
        frm->SPApplication2->ActiveDocument()->GoToPage(1);
        frm->btn6->click();
        QCOMPARE(shownPage(), answer == int(MsgResult::Ok) ? 1 : 5);
    }

    // A link or unlink whose lookup cannot be read or whose update is refused is said to have
    // failed; the database and the grid keep the item's pages. The item stands in both tables, so a
    // lookup that took the refused read for "no row" would change the scoring row instead.
    void refusedLinkOrUnlinkIsShownAsFailed_data() {
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("readRefused");
        QTest::newRow("link, lookup refused") << true << true;
        QTest::newRow("link, update refused") << true << false;
        QTest::newRow("unlink, lookup refused") << false << true;
        QTest::newRow("unlink, update refused") << false << false;
    }
    void refusedLinkOrUnlinkIsShownAsFailed() {
        QFETCH(bool, link);
        QFETCH(bool, readRefused);
        TfrmMain* frm = showSection();
        select(Licence);
        frm->SPApplication2->ActiveDocument()->GoToPage(7);
        const QStringList before = {"12,32,84", "", "3,5", "40"};
        if (!readRefused)
            QVERIFY(DM->ExcSQL(QStringLiteral("create trigger refuse before update on tPassReview "
                                              "begin select raise(abort, 'refused'); end")));
        {
            std::unique_ptr<RefusedRead> refusal;
            if (readRefused)
                refusal = std::make_unique<RefusedRead>(DM->baseDb(), "tPassReview", 1);
            if (!link)
                scriptedDialogs().setNextAnswer(MsgResult::Ok);
            (link ? frm->btn8 : frm->btn7)->click();
        }
        const QString failed = link ? kLinkFailed : kUnlinkFailed;
        QCOMPARE(scriptedDialogs().texts(),
                 (link ? QStringList{failed} : QStringList{kUnlinkQuestion, failed}));
        QCOMPARE(fixture->storedLocations(), before);
        QCOMPARE(gridLocations(), before);
    }

    void unlinkOfUnlinkedItemAsksNothing() {
        TfrmMain* frm = showSection();
        select(Authorisation);
        frm->btn7->click();
        QVERIFY(scriptedDialogs().shown.isEmpty());
    }

    // Without a bid document the list is empty: the buttons only give the focus to the grid.
    void emptyListWithoutBidDocument() {
        QVERIFY(DM->ExcSQL(QStringLiteral("delete from tFile")));
        TfrmMain* frm = showSection();
        QCOMPARE(frm->MemTableEhTBSig->RecordCount(), 0);
        for (TscGPButton* b : {frm->btn6, frm->btn8}) {
            frm->btn7->setFocus();
            b->click();
            QCOMPARE(frm->focusWidget(), frm->cxgrdbtblvwGrid1DBTableView1);
        }
        frm->btn8->setFocus();
        frm->btn7->click();
        frm->cxgrdbtblvwGrid1DBTableView1DblClick();
        QCOMPARE(frm->focusWidget(), frm->btn8);
        QVERIFY(scriptedDialogs().shown.isEmpty());
        QCOMPARE(fixture->storedLocations(), QStringList({"12,32,84", "", "3,5", "40"}));
    }

    // A document that shows no page (the viewer reports page 0): "关联" changes nothing, says
    // nothing and leaves the focus where it was.
    void linkWithoutShownPageChangesNothing() {
        TfrmMain* frm = showSection();
        select(Authorisation);
        ISPDocument* doc = frm->SPApplication2->ActiveDocument();
        doc->release();
        QCOMPARE(doc->CurrentPage(), 0);
        frm->btn7->setFocus();
        frm->btn8->click();
        QCOMPARE(fixture->storedLocations(), QStringList({"12,32,84", "", "3,5", "40"}));
        QCOMPARE(gridLocations(), QStringList({"12,32,84", "", "3,5", "40"}));
        QCOMPARE(frm->focusWidget(), frm->btn7);
        QVERIFY(scriptedDialogs().shown.isEmpty());
        doc->load(fixture->bidFile());
    }

    // With the bid row but no file the items show; link needs a shown page and changes nothing.
    void missingFileShowsItemsButLinksNothing() {
        QFile::remove(fixture->bidFile());
        TfrmMain* frm = showSection();
        QCOMPARE(frm->MemTableEhTBSig->RecordCount(), 4);
        select(Authorisation);
        frm->btn8->click();
        frm->btn6->click();
        QCOMPARE(fixture->storedLocations(), QStringList({"12,32,84", "", "3,5", "40"}));
    }
};

VELMORANT_TEST_MAIN(TestReviewLinks)
#include "tst_reviewlinks.moc"
