/*
 * Tests the date and time edit field and its drop-downs. A field starts blank and stays blank
 * through plain clicks and a drop-down closed without a choice. It fills only when a value is
 * stepped in, typed, or picked in the calendar or time chooser, and it clears again on erase or on
 * the clear button. Captions are public fields that take effect on the buttons only after
 * applyCaptions. The tests then find each button by its caption text, so every caption set here
 * must match the text searched for below.
 */
#include "platform/raizecontrols.h"
#include "platform/raizetimepopup.h"
#include "tests/support/platform/testmain.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

class TestRaizeControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void blankFieldFillsOnFirstStepAndClearsWhenErased_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("format");
        // The kind is stored as an int, so the data column needs no metatype for the enum; the
        // test casts it back with EditKind.
        QTest::newRow("date") << int(TRzDateTimeEdit::etDate) << "yyyy年MM月dd日";
        QTest::newRow("time") << int(TRzDateTimeEdit::etTime) << "HH时mm分";
    }
    void blankFieldFillsOnFirstStepAndClearsWhenErased() {
        QFETCH(int, kind);
        QFETCH(QString, format);
        TRzDateTimeEdit field;
        field.setEditKind(TRzDateTimeEdit::EditKind(kind), format);
        // A field that has just been given its kind holds no value, and its text() is empty rather
        // than some default date.
        QVERIFY(field.isBlank());
        QCOMPARE(field.text(), QString());

        // Taken before the key press, so the date compare holds unless midnight passes in between;
        // the time is only required to be within 120 seconds of it.
        const QDateTime before = QDateTime::currentDateTime();
        // On a blank field the first step fills in the current moment instead of stepping from a
        // minimum value.
        QTest::keyClick(&field, Qt::Key_Up);
        QVERIFY(!field.isBlank());
        if (kind == TRzDateTimeEdit::etDate)
            QCOMPARE(field.date(), before.date());
        else
            QVERIFY(qAbs(field.time().secsTo(before.time())) < 120);
        // Text() must equal the held value formatted with the format given to setEditKind.
        QCOMPARE(field.Text(), field.dateTime().toString(format));

        // Select-all followed by Delete erases the whole text, which must return the field to
        // blank and Text() to empty.
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Delete);
        QVERIFY(field.isBlank());
        QCOMPARE(field.Text(), QString());

        // Text that does not parse under the format leaves the field blank rather than keeping an
        // earlier value.
        field.setText(QStringLiteral("不是日期"));
        QVERIFY(field.isBlank());
    }

    // A click in a blank field, or on its drop-down button with the drop-down then closed without a
    // choice, leaves it blank; a date picked in the calendar fills it.
    void blankFieldStaysBlankUntilAValueIsPicked_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("format");
        QTest::newRow("date") << int(TRzDateTimeEdit::etDate) << "yyyy年MM月dd日";
        QTest::newRow("time") << int(TRzDateTimeEdit::etTime) << "HH时mm分";
    }
    void blankFieldStaysBlankUntilAValueIsPicked() {
        QFETCH(int, kind);
        QFETCH(QString, format);
        TRzDateTimeEdit field;
        field.setEditKind(TRzDateTimeEdit::EditKind(kind), format);
        // At a width of 300, x = 20 lands in the text area, while width - 6 lands on the drop-down
        // button at the right edge.
        field.resize(300, 40);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(field.width() - 6, 20));
        // A date field's drop-down is the calendar's top-level window; a time field's drop-down is
        // its TimeDropDown child.
        QWidget* dropDown = kind == TRzDateTimeEdit::etDate
                                ? field.calendarWidget()->window()
                                : static_cast<QWidget*>(field.findChild<TimeDropDown*>());
        // Only the calendar window is waited for here; the time chooser is hidden directly without
        // checking that it opened.
        if (kind == TRzDateTimeEdit::etDate)
            QTRY_VERIFY(dropDown->isVisible());
        dropDown->hide();
        QVERIFY(field.isBlank());
        QCOMPARE(field.Text(), QString());
        if (kind == TRzDateTimeEdit::etDate) {
            // The calendar opens on today's date even while the field itself holds nothing.
            QCOMPARE(field.calendarWidget()->selectedDate(), QDate::currentDate());
            // Emitting the calendar's clicked signal picks a date as a mouse click would; the
            // field shows it with zero-padded month and day.
            Q_EMIT field.calendarWidget()->clicked(QDate(2025, 5, 6));
            QCOMPARE(field.Text(), QStringLiteral("2025年05月06日"));
        }
    }

    void calendarOffersTodayAndClear() {
        TRzDateTimeEdit field;
        field.setEditKind(TRzDateTimeEdit::etDate, QStringLiteral("yyyy年MM月dd日"));
        field.CaptionToday = QStringLiteral("今天");
        field.CaptionClear = QStringLiteral("清除");
        // Needed after setting the caption fields: the search below finds both buttons only by
        // these texts.
        field.applyCaptions();
        const QList<QPushButton*> buttons = field.calendarWidget()->findChildren<QPushButton*>();
        QPushButton* today = nullptr;
        QPushButton* clear = nullptr;
        for (QPushButton* b : buttons) {
            if (b->text() == QStringLiteral("今天"))
                today = b;
            if (b->text() == QStringLiteral("清除"))
                clear = b;
        }
        // Both buttons must exist inside the calendar widget, and each must be found by its exact
        // caption.
        QVERIFY(today && clear);
        today->click();
        QCOMPARE(field.date(), QDate::currentDate());
        QVERIFY(!field.isBlank());
        clear->click();
        QVERIFY(field.isBlank());
    }

    // The calendar drops down whole: every week row stands fully above the today and clear buttons.
    void calendarDropDownShowsEveryWeek() {
        TRzDateTimeEdit field;
        // A 14-point font makes the rows taller, which is where the calendar could be cut off at
        // its bottom.
        field.setFont(QFont(field.font().family(), 14));
        field.setEditKind(TRzDateTimeEdit::etDate, QStringLiteral("yyyy年MM月dd日"));
        field.CaptionToday = QStringLiteral("今天");
        field.CaptionClear = QStringLiteral("清除");
        field.applyCaptions();
        field.resize(400, 40);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        // A click near the right edge at mid-height hits the drop-down button and opens the
        // calendar.
        QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(field.width() - 6, field.height() / 2));
        QCalendarWidget* calendar = field.calendarWidget();
        QVERIFY(QTest::qWaitFor([calendar] { return calendar->isVisible(); }));
        // This object name is the one Qt gives the table inside QCalendarWidget; the test fails if
        // no child has it.
        auto* table = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(table);
        QPushButton* today = nullptr;
        for (QPushButton* b : calendar->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("今天"))
                today = b;
        QVERIFY(today && today->isVisible());
        // The table's bottom edge, mapped into calendar coordinates, must lie at or above the top
        // of the today button.
        const int tableBottom = table->mapTo(calendar, QPoint(0, table->height())).y();
        QVERIFY(tableBottom <= today->mapTo(calendar, QPoint()).y());
        // The header row and six weeks, each at least one line of its font high.
        const int line = table->fontMetrics().height();
        // Row 0 is the weekday header and rows 1 to 6 are the weeks; each must be at least one
        // font line high and end inside the viewport.
        for (int row = 0; row < 7; ++row) {
            QVERIFY2(
                table->rowHeight(row) >= line,
                qPrintable(QStringLiteral("row %1: %2 < %3").arg(row).arg(table->rowHeight(row)).arg(line)));
            QVERIFY(table->rowViewportPosition(row) + table->rowHeight(row) <= table->viewport()->height());
        }
        calendar->window()->hide();
    }

    // The time chooser counts hours 1 to 12 before and after noon: 12 before noon is midnight.
    void timeDropDownSetsAndClears_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("afternoon");
        QTest::addColumn<QString>("text");
        // For example, 3 with afternoon gives 15; 12 before noon gives 00; and 12 after noon stays
        // 12.
        QTest::newRow("afternoon") << 3 << 5 << true << "15时05分";
        QTest::newRow("morning") << 9 << 30 << false << "09时30分";
        QTest::newRow("midnight") << 12 << 0 << false << "00时00分";
        QTest::newRow("noon") << 12 << 45 << true << "12时45分";
    }
    void timeDropDownSetsAndClears() {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(bool, afternoon);
        QFETCH(QString, text);
        TRzDateTimeEdit field;
        field.setEditKind(TRzDateTimeEdit::etTime, QStringLiteral("HH时mm分"));
        field.CaptionAM = QStringLiteral("上午");
        field.CaptionPM = QStringLiteral("下午");
        field.CaptionSet = QStringLiteral("设置");
        field.CaptionClear = QStringLiteral("清除");
        field.applyCaptions();
        field.show();
        // The first QToolButton child found in the field is taken as its drop-down button.
        auto* drop = field.findChild<QToolButton*>();
        QVERIFY(drop && drop->isVisible());

        drop->click();
        // The chooser is looked up only after the click, as a child of the field.
        auto* chooser = field.findChild<TimeDropDown*>();
        QVERIFY(chooser);
        const QList<QPushButton*> buttons = chooser->findChildren<QPushButton*>();
        auto byText = [&](const QString& caption) -> QPushButton* {
            for (QPushButton* b : buttons)
                if (b->text() == caption)
                    return b;
            return nullptr;
        };
        QVERIFY(chooser->isVisible());
        QVERIFY(byText(QStringLiteral("上午")) && byText(QStringLiteral("下午")) &&
                byText(QStringLiteral("设置")) && byText(QStringLiteral("清除")));
        const QList<QSpinBox*> boxes = chooser->findChildren<QSpinBox*>();
        QCOMPARE(boxes.size(), 2);
        // The test takes the first spin box found as the hours and the second as the minutes.
        boxes.at(0)->setValue(hour);
        boxes.at(1)->setValue(minute);
        byText(afternoon ? QStringLiteral("下午") : QStringLiteral("上午"))->click();
        // Set writes the chosen time into the field and closes the chooser.
        byText(QStringLiteral("设置"))->click();
        QVERIFY(!chooser->isVisible());
        QCOMPARE(field.Text(), text);

        // Reopening the chooser and pressing clear empties a field that holds a value.
        drop->click();
        byText(QStringLiteral("清除"))->click();
        QVERIFY(field.isBlank());
        QCOMPARE(field.Text(), QString());
    }
};

VELMORANT_TEST_MAIN(TestRaizeControls)
#include "tst_raizecontrols.moc"
