/*
 * Checks the two template form builders, CreateKBYLBControls for the bid-opening table and
 * CreateXMXXControls for project information. Each test loads template rows through FormFixture
 * (addBidRow, addInfoRow, addDictItem), builds them into the fixture's scroll boxes under
 * fx.owner, and then finds panels, labels and inputs by object name. Each row becomes a panel
 * "pnl"+node holding a mark label, a caption "lable"+node and an input. A build either returns
 * false when the template cannot be read or throws AppError on a clashing name. ClearScrollBox
 * empties a box so that a later build can reuse the names.
 */
#include "adapters/apperror.h"
#include "platform/raizecontrols.h"
#include "tests/support/platform/testmain.h"
#include "tests/workspace/formfixture.h"
#include "ui/uicolors.h"
#include "workspace/templateforms.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <QLocale>
#include <QRegularExpression>
#include <QScrollBar>
#include <tuple>

class TestTemplateForms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Class strings match case-sensitively: "TRzEdit", an unknown class or an empty string still
    // yields the panel and its two labels at height 45, but no input. Only a memo row is 115 high.
    void bidOpeningRowByClassString_data() {
        QTest::addColumn<QString>("classString");
        QTest::addColumn<QString>("inputClass");
        QTest::addColumn<int>("height");
        QTest::newRow("edit") << "TRZEdit"
                              << "TscGPEdit" << 45;
        QTest::newRow("memo") << "TRZMemo"
                              << "TscGPMemo" << 115;
        QTest::newRow("combo box") << "TRZComboBox"
                                   << "TRzComboBox" << 45;
        QTest::newRow("date-time") << "TRZDateTimeEdit"
                                   << "TRzDateTimeEdit" << 45;
        QTest::newRow("other letter case") << "TRzEdit"
                                           << "" << 45;
        QTest::newRow("unknown") << "TEdit"
                                 << "" << 45;
        QTest::newRow("empty") << ""
                               << "" << 45;
    }
    void bidOpeningRowByClassString() {
        QFETCH(QString, classString);
        QFETCH(QString, inputClass);
        QFETCH(int, height);
        FormFixture fx;
        fx.addBidRow("Col0", classString, "edtCol0");
        // The same row under another project name must not be built, so exactly one panel is
        // expected.
        fx.addBidRow("Col0", classString, "edtCol0", {}, {}, "另一个项目");
        QVERIFY(CreateKBYLBControls(&fx.owner, fx.bidOpening));

        QCOMPARE(FormFixture::rowNames(fx.bidOpening), QStringList{"pnlCol0"});
        auto* panel = fx.find<TPanel>("pnlCol0");
        // Rows sit in the scroll box's content widget, not directly in the box.
        QCOMPARE(panel->parentWidget(), fx.bidOpening->content());
        QCOMPARE(panel->height(), height);
        QCOMPARE(panel->bevelOuter(), TPanel::bvNone);

        const QList<TRzLabel*> labels = panel->findChildren<TRzLabel*>();
        // Exactly two labels, found in creation order: the mark first, then the caption.
        QCOMPARE(labels.size(), 2);
        TRzLabel* mark = labels.at(0);
        QCOMPARE(mark->text(), QStringLiteral("* "));
        QVERIFY(mark->font().bold());
        // Bid-opening rows carry a bold red "* "; project-information rows have two blanks
        // instead.
        QCOMPARE(mark->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        TRzLabel* caption = labels.at(1);
        QCOMPARE(caption->objectName(), QStringLiteral("lableCol0"));
        QCOMPARE(caption->text(), QStringLiteral("Col0标题："));
        QVERIFY(!caption->font().bold());

        QObject* input = fx.owner.findChild<QObject*>("edtCol0");
        // With no input built, the label checks above are all there is to test.
        if (inputClass.isEmpty()) {
            QVERIFY(!input);
            return;
        }
        QVERIFY(input);
        // className() is a const char*, so the expected name is converted to Latin-1 bytes before
        // comparing.
        QCOMPARE(input->metaObject()->className(), inputClass.toLatin1());
        QCOMPARE(input->parent(), panel);
    }

    // Only control type 1 gives a memo row 115 high; types 0 and 2 both give an edit at 45.
    void projectInformationRowsAreMemosOnlyForControlTypeOne_data() {
        QTest::addColumn<int>("controlType");
        QTest::addColumn<QString>("inputClass");
        QTest::addColumn<int>("height");
        QTest::newRow("0") << 0 << "TscGPEdit" << 45;
        QTest::newRow("1") << 1 << "TscGPMemo" << 115;
        QTest::newRow("2") << 2 << "TscGPEdit" << 45;
    }
    void projectInformationRowsAreMemosOnlyForControlTypeOne() {
        QFETCH(int, controlType);
        QFETCH(QString, inputClass);
        QFETCH(int, height);
        FormFixture fx;
        fx.addInfoRow("xmmc", controlType);
        // Here the input is named by the node itself ("xmmc"), not by a separate control name as
        // in bid rows.
        QVERIFY(CreateXMXXControls(&fx.owner, true, fx.info));

        auto* panel = fx.find<TPanel>("pnlxmmc");
        QVERIFY(panel);
        QCOMPARE(panel->height(), height);
        const QList<TRzLabel*> labels = panel->findChildren<TRzLabel*>();
        QCOMPARE(labels.at(0)->text(), QStringLiteral("  "));
        QCOMPARE(labels.at(1)->objectName(), QStringLiteral("lablexmmc"));
        QCOMPARE(fx.owner.findChild<QObject*>("xmmc")->metaObject()->className(), inputClass.toLatin1());
    }

    void captionsShareTheConfiguredWidth() {
        FormFixture fx;
        // rFileSetInfo.width is global; every caption is expected at that width, even the
        // 40-character one.
        rFileSetInfo.width = 120;
        fx.addInfoRow("short", 0);
        fx.addInfoRow(QString(40, QChar(u'长')), 0);
        QVERIFY(CreateXMXXControls(&fx.owner, true, fx.info));
        // Widths and positions settle only after layout, so the owner is sized, shown and exposed
        // before any measurement.
        fx.owner.resize(900, 400);
        fx.owner.show();
        fx.info->resize(900, 400);
        QVERIFY(QTest::qWaitForWindowExposed(&fx.owner));
        auto* shortEdit = fx.find<QWidget>("short");
        auto* longEdit = fx.find<QWidget>(QString(40, QChar(u'长')));
        QCOMPARE(fx.find<QWidget>("lableshort")->width(), 120);
        QCOMPARE(fx.find<QWidget>("lable" + QString(40, QChar(u'长')))->width(), 120);
        // Both inputs start at the same x relative to the owner, so a long caption does not push
        // its input right.
        QCOMPARE(shortEdit->mapTo(&fx.owner, QPoint()).x(), longEdit->mapTo(&fx.owner, QPoint()).x());
    }

    // Rows stand in the order they were added, in both tables.
    void rowsStandInTemplateOrder() {
        FormFixture fx;
        for (const char* node : {"Col0", "Col1", "Col2"})
            fx.addBidRow(node, "TRZEdit", QStringLiteral("edt") + node);
        for (const char* node : {"a", "b", "c"})
            fx.addInfoRow(node, 0);
        QVERIFY(CreateKBYLBControls(&fx.owner, fx.bidOpening));
        QVERIFY(CreateXMXXControls(&fx.owner, true, fx.info));
        QCOMPARE(FormFixture::rowNames(fx.bidOpening), QStringList({"pnlCol0", "pnlCol1", "pnlCol2"}));
        QCOMPARE(FormFixture::rowNames(fx.info), QStringList({"pnla", "pnlb", "pnlc"}));

        // The box is emptied first, so the build with false starts from nothing; the same three
        // rows come back in the same order.
        ClearScrollBox(fx.info);
        QVERIFY(CreateXMXXControls(&fx.owner, false, fx.info));
        QCOMPARE(FormFixture::rowNames(fx.info), QStringList({"pnla", "pnlb", "pnlc"}));
    }

    // Items are added out of order and one belongs to another combo. cmbPay must list only its own
    // items, sorted by index 1, 2, 3, while cmbEmpty gets none.
    void comboItemsFollowTheirIndex() {
        FormFixture fx;
        fx.addBidRow("Col0", "TRZComboBox", "cmbPay");
        fx.addBidRow("Col1", "TRZComboBox", "cmbEmpty");
        fx.addDictItem("cmbPay", "第三", 3);
        fx.addDictItem("cmbPay", "第一", 1);
        fx.addDictItem("cmbOther", "别的", 0);
        fx.addDictItem("cmbPay", "第二", 2);
        QVERIFY(CreateKBYLBControls(&fx.owner, fx.bidOpening));

        auto* combo = fx.find<TRzComboBox>("cmbPay");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        QCOMPARE(items, QStringList({"第一", "第二", "第三"}));
        // No item is preselected, and the box accepts no typed text.
        QCOMPARE(combo->currentIndex(), -1);
        QVERIFY(!combo->isEditable());
        QCOMPARE(fx.find<TRzComboBox>("cmbEmpty")->count(), 0);
    }

    // Only the exact strings "Data" and "Time" pick a fixed format. "Data" gives yyyy年MM月dd日 with
    // a calendar and "Time" gives HH时mm分 without one. Anything else, "Date" included, falls back
    // to the locale's short date format with a calendar.
    void dateAndTimeFormatsFollowTheDataType_data() {
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("calendar");
        QTest::newRow("Data") << "Data"
                              << "yyyy年MM月dd日" << true;
        QTest::newRow("Time") << "Time"
                              << "HH时mm分" << false;
        QTest::newRow("Date is no keyword") << "Date" << QLocale().dateFormat(QLocale::ShortFormat) << true;
        QTest::newRow("float") << "float" << QLocale().dateFormat(QLocale::ShortFormat) << true;
    }
    void dateAndTimeFormatsFollowTheDataType() {
        QFETCH(QString, dataType);
        QFETCH(QString, format);
        QFETCH(bool, calendar);
        FormFixture fx;
        fx.addBidRow("Col0", "TRZDateTimeEdit", "dtCol0", dataType);
        QVERIFY(CreateKBYLBControls(&fx.owner, fx.bidOpening));
        auto* field = fx.find<TRzDateTimeEdit>("dtCol0");
        QCOMPARE(field->displayFormat(), format);
        QCOMPARE(field->calendarPopup(), calendar);
        // A new field is blank and its Text() is empty until a value is set.
        QVERIFY(field->isBlank());
        QCOMPARE(field->Text(), QString());
        QCOMPARE(field->CaptionAM, QStringLiteral("上午"));
        QCOMPARE(field->CaptionPM, QStringLiteral("下午"));
        QCOMPARE(field->CaptionClear, QStringLiteral("清除"));
        QCOMPARE(field->CaptionSet, QStringLiteral("设置"));
        QCOMPARE(field->CaptionToday, QStringLiteral("今天"));

        // For example, "Data" gives "2025年03月01日" and "Time" gives "09时05分". Setting that text
        // clears the blank state, and Text() returns it unchanged.
        field->setText(QDateTime(QDate(2025, 3, 1), QTime(9, 5)).toString(format));
        QVERIFY(!field->isBlank());
        QCOMPARE(field->Text(), QDateTime(QDate(2025, 3, 1), QTime(9, 5)).toString(format));
    }

    // Only a TRZEdit with dataType exactly "float" filters keys: from "1a2 -.5." it keeps "12.5.",
    // dropping the letter, the blank and the minus but keeping both dots. "Float" and float memos
    // accept every key.
    void numericKeyFilterOnlyOnFloatEdits_data() {
        QTest::addColumn<QString>("classString");
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<QString>("shown");
        QTest::newRow("float edit") << "TRZEdit"
                                    << "float"
                                    << "12.5.";
        QTest::newRow("text edit") << "TRZEdit"
                                   << "string"
                                   << "1a2 -.5.";
        QTest::newRow("Float edit") << "TRZEdit"
                                    << "Float"
                                    << "1a2 -.5.";
        QTest::newRow("float memo") << "TRZMemo"
                                    << "float"
                                    << "1a2 -.5.";
    }
    void numericKeyFilterOnlyOnFloatEdits() {
        QFETCH(QString, classString);
        QFETCH(QString, dataType);
        QFETCH(QString, shown);
        FormFixture fx;
        fx.addBidRow("Col0", classString, "edtCol0", dataType);
        QVERIFY(CreateKBYLBControls(&fx.owner, fx.bidOpening));
        auto* input = fx.find<QWidget>("edtCol0");
        QTest::keyClicks(input, "1a2 -.5.");
        const QString text = classString == "TRZMemo" ? static_cast<TscGPMemo*>(input)->toPlainText()
                                                      : static_cast<TscGPEdit*>(input)->text();
        QCOMPARE(text, shown);
        // Editing keys pass the filter: Backspace removes the trailing dot ("12.5"), Left steps
        // before the 5 and Delete removes it, leaving "12.".
        if (shown == "12.5.") {
            QTest::keyClick(input, Qt::Key_Backspace);
            QTest::keyClick(input, Qt::Key_Left);
            QTest::keyClick(input, Qt::Key_Delete);
            QCOMPARE(static_cast<TscGPEdit*>(input)->text(), QStringLiteral("12."));
        }
    }

    void takenNameStopsTheBuildAtThatRow_data() {
        QTest::addColumn<QString>("secondNode");
        QTest::addColumn<QString>("secondControl");
        QTest::addColumn<QStringList>("builtPanels");
        QTest::addColumn<int>("captions");
        // Rows are read newest first: the third row is built first, then the second, which clashes.
        QTest::newRow("node name shared") << "Col2"
                                          << "edtX" << QStringList{"pnlCol2"} << 1;
        // Here the second row's input name equals the third row's caption label. The second row's
        // panel and caption are already built when the clash comes, so two captions are counted.
        QTest::newRow("caption label name") << "Col2x"
                                            << "lableCol2" << QStringList{"pnlCol2x", "pnlCol2"} << 2;
        // "scrlbx1" and "xmmc" are names already taken under the owner; "xmmc" comes from the
        // project-information build below.
        QTest::newRow("designed component") << "Col1"
                                            << "scrlbx1" << QStringList{"pnlCol1", "pnlCol2"} << 2;
        QTest::newRow("project-information field") << "Col1"
                                                   << "xmmc" << QStringList{"pnlCol1", "pnlCol2"} << 2;
        // A control name holding a blank is rejected, just as a taken one is.
        QTest::newRow("invalid name") << "Col1"
                                      << "edt Col1" << QStringList{"pnlCol1", "pnlCol2"} << 2;
    }
    void takenNameStopsTheBuildAtThatRow() {
        QFETCH(QString, secondNode);
        QFETCH(QString, secondControl);
        QFETCH(QStringList, builtPanels);
        QFETCH(int, captions);
        FormFixture fx;
        // The project-information table is built first so that "xmmc" is already taken when the
        // bid-opening build runs.
        fx.addInfoRow("xmmc", 0);
        QVERIFY(CreateXMXXControls(&fx.owner, true, fx.info));
        fx.addBidRow("Col0", "TRZEdit", "edtCol0");
        fx.addBidRow(secondNode, "TRZEdit", secondControl);
        fx.addBidRow("Col2", "TRZEdit", "edtCol2");

        // std::ignore takes the bool the builder would return, since the macro only checks that
        // AppError is thrown.
        QVERIFY_THROWS_EXCEPTION(AppError, std::ignore = CreateKBYLBControls(&fx.owner, fx.bidOpening));
        QCOMPARE(FormFixture::rowNames(fx.bidOpening), builtPanels);
        // The row built before the clash stays in place; the build is not rolled back.
        QVERIFY(fx.find<QObject>("edtCol2"));
        QCOMPARE(fx.bidOpening->findChildren<TRzLabel*>(QRegularExpression("^lable")).size(), captions);
        // The first template row is never reached, because the build stops at the clash.
        QVERIFY(!fx.find<QObject>("pnlCol0"));
        QVERIFY(!fx.find<QObject>("edtCol0"));
    }

    // Two rounds of clear and build, each producing three rows again, show that clearing frees
    // every name. Otherwise the second build would meet names that are still taken.
    void clearingFreesEveryRowAndItsNames() {
        FormFixture fx;
        fx.addBidRow("Col0", "TRZMemo", "mmoCol0");
        fx.addBidRow("Col1", "TRZComboBox", "cmbCol1");
        fx.addBidRow("Col2", "TRZDateTimeEdit", "dtCol2", "Data");
        for (int round = 0; round < 2; ++round) {
            ClearScrollBox(fx.bidOpening);
            QVERIFY(fx.bidOpening->content()->findChildren<QWidget*>().isEmpty());
            QVERIFY(CreateKBYLBControls(&fx.owner, fx.bidOpening));
            QCOMPARE(FormFixture::rowNames(fx.bidOpening).size(), 3);
        }
        ClearScrollBox(fx.bidOpening);
        QVERIFY(!fx.find<QObject>("mmoCol0"));
        // After clearing, only the layout's closing stretch is left.
        QCOMPARE(fx.bidOpening->content()->layout()->count(), 1); // the closing stretch
    }

    // Tab walks the bid-opening table down its rows as they stand on the screen, memos included.
    void tabFollowsTheRowsAsShown() {
        FormFixture fx;
        fx.addBidRow("Col0", "TRZEdit", "edtCol0");
        fx.addBidRow("Col1", "TRZMemo", "mmoCol1");
        fx.addBidRow("Col2", "TRZComboBox", "cmbCol2");
        fx.addBidRow("Col3", "TRZEdit", "edtCol3", "float");
        QVERIFY(CreateKBYLBControls(&fx.owner, fx.bidOpening));
        // A plain line edit laid out below the box shows where Tab goes after the last row.
        auto* after = new QLineEdit(&fx.owner);
        after->setObjectName("after");
        auto* layout = new QVBoxLayout(&fx.owner);
        layout->addWidget(fx.bidOpening);
        layout->addWidget(after);
        fx.owner.show();
        fx.owner.activateWindow();
        // Focus moves only in an active window, so the test waits for activation before pressing
        // Tab.
        QVERIFY(QTest::qWaitForWindowActive(&fx.owner));
        fx.find<QWidget>("edtCol0")->setFocus();
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget()->objectName());
        }
        // The float edit, a key-filtered row, still hands focus on to "after".
        QCOMPARE(visited, QStringList({"edtCol0", "mmoCol1", "cmbCol2", "edtCol3", "after"}));
    }

    // The memo's scroll bars keep their light blue through the window's style pass.
    void memoScrollBarsKeepTheirColourThroughTheStylePass() {
        FormFixture fx;
        fx.addBidRow("Col0", "TRZMemo", "mmoCol0");
        QVERIFY(CreateKBYLBControls(&fx.owner, fx.bidOpening));
        auto* memo = fx.find<TscGPMemo>("mmoCol0");
        // 40 characters and 30 line breaks are meant to make the memo scroll both ways; the loop
        // below checks that both bars are visible.
        memo->setPlainText(QString(40, QChar(u'x')).append(QString(30, QChar(u'\n'))));
        // The style pass runs after the build, and the bars' colour must survive it.
        SetComponentStyle(&fx.owner);
        fx.owner.resize(900, 400);
        fx.bidOpening->resize(900, 400);
        fx.owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fx.owner));
        const QColor lightBlue(0x33, 0x99, 0xFF);
        for (QScrollBar* bar : {memo->horizontalScrollBar(), memo->verticalScrollBar()}) {
            QVERIFY(bar->isVisible());
            QCOMPARE(bar->palette().color(QPalette::Button), lightBlue);
            // The handle is drawn in that colour (shaded), not in the style's grey.
            const QImage image = bar->grab().toImage();
            // A pixel counts as blue when its blue exceeds 200 and beats red by more than 120:
            // 0x3399FF gives 255 and 204, while a grey with equal channels fails.
            bool blue = false;
            for (int y = 0; y < image.height() && !blue; ++y)
                for (int x = 0; x < image.width() && !blue; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    blue = c.blue() > 200 && c.blue() - c.red() > 120;
                }
            QVERIFY(blue);
        }
    }

    void emptyOrUnreadableTemplateLeavesTheBoxEmpty() {
        FormFixture fx;
        // The only row belongs to another project, so both builds succeed and build nothing.
        fx.addBidRow("Col0", "TRZEdit", "edtCol0", {}, {}, "另一个项目");
        QVERIFY(CreateKBYLBControls(&fx.owner, fx.bidOpening));
        QVERIFY(CreateXMXXControls(&fx.owner, true, fx.info));
        QVERIFY(FormFixture::rowNames(fx.bidOpening).isEmpty());
        QVERIFY(FormFixture::rowNames(fx.info).isEmpty());

        // Without the template table the read fails: the builder returns false and leaves the box
        // empty.
        QVERIFY(DM->ExcSQL("drop table tOpenBidSet"));
        QVERIFY(!CreateKBYLBControls(&fx.owner, fx.bidOpening)); // the caller is told
        QVERIFY(FormFixture::rowNames(fx.bidOpening).isEmpty());
    }
};

VELMORANT_TEST_MAIN(TestTemplateForms)
#include "tst_templateforms.moc"
