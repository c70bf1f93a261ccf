#include "platform/raizecontrols.h"
#include "tests/support/testmain.h"

#include <QCalendarWidget>
#include <QPushButton>

class TestRaizeControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void blankFieldFillsOnFirstStepAndClearsWhenErased_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("format");
        QTest::newRow("date") << int(TRzDateTimeEdit::etDate) << "yyyy年MM月dd日";
        QTest::newRow("time") << int(TRzDateTimeEdit::etTime) << "HH时mm分";
    }
    void blankFieldFillsOnFirstStepAndClearsWhenErased() {
        QFETCH(int, kind);
        QFETCH(QString, format);
        TRzDateTimeEdit field;
        field.setEditKind(TRzDateTimeEdit::EditKind(kind), format);
        QVERIFY(field.isBlank());
        QCOMPARE(field.text(), QString());

        const QDateTime before = QDateTime::currentDateTime();
        QTest::keyClick(&field, Qt::Key_Up);
        QVERIFY(!field.isBlank());
        if (kind == TRzDateTimeEdit::etDate)
            QCOMPARE(field.date(), before.date());
        else
            QVERIFY(qAbs(field.time().secsTo(before.time())) < 120);
        QCOMPARE(field.Text(), field.dateTime().toString(format));

        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Delete);
        QVERIFY(field.isBlank());
        QCOMPARE(field.Text(), QString());

        field.setText(QStringLiteral("不是日期"));
        QVERIFY(field.isBlank());
    }

    void calendarOffersTodayAndClear() {
        TRzDateTimeEdit field;
        field.setEditKind(TRzDateTimeEdit::etDate, QStringLiteral("yyyy年MM月dd日"));
        field.CaptionToday = QStringLiteral("今天");
        field.CaptionClear = QStringLiteral("清除");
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
        QVERIFY(today && clear);
        today->click();
        QCOMPARE(field.date(), QDate::currentDate());
        QVERIFY(!field.isBlank());
        clear->click();
        QVERIFY(field.isBlank());
    }
};

VELMORANT_TEST_MAIN(TestRaizeControls)
#include "tst_raizecontrols.moc"
