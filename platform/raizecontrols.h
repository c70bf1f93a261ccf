#pragma once

// Qt classes standing in for the label, combo box and date-time field kinds of the template forms.

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>

// Label of a form row; transparent over its panel. With AutoSize off the label keeps the width it is
// given and reports one line of its font as its height, without laying out its text: forms of many
// rows are measured much faster.
class TRzLabel : public QLabel {
    Q_OBJECT
public:
    explicit TRzLabel(QWidget* parent = nullptr, const QString& name = {});
    int Tag = 0;

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    bool m_autoSize = true;
};

// Drop-down list without typing: a value can only be chosen from its items.
class TRzComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TRzComboBox(QWidget* parent = nullptr, const QString& name = {});
    int Tag = 0;
};

// Date or time field. It may be blank (nothing chosen yet, or cleared): it then shows and reads as
// the empty text. The first step, typed key or opened calendar fills it with today or the current
// time. Date fields drop down a calendar with "today" and "clear" buttons, time fields a chooser of
// hour, minute and before or after noon with "set" and "clear" buttons.
class TRzDateTimeEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    enum EditKind { etDate, etTime };

    explicit TRzDateTimeEdit(QWidget* parent = nullptr, const QString& name = {});
    int Tag = 0;

    // Captions of the drop-down.
    QString CaptionAM = QStringLiteral("AM");
    QString CaptionPM = QStringLiteral("PM");
    QString CaptionClear = QStringLiteral("Clear");
    QString CaptionSet = QStringLiteral("Set");
    QString CaptionToday = QStringLiteral("Today");

    // Switches between a date and a time field shown in `format` (Qt date-time format).
    void setEditKind(EditKind kind, const QString& format);
    EditKind editKind() const { return m_kind; }
    // Applies the captions to the drop-down; call after changing them.
    void applyCaptions();

    bool isBlank() const { return m_blank; }
    void setBlank(bool blank);
    // The text shown: empty when blank, else the value in the display format.
    QString Text() const;
    // Shows a value given in the display format; an empty or unreadable text leaves the field blank.
    void setText(const QString& text);

Q_SIGNALS:
    // The text shown changed, whichever way (typing, the calendar or clock, clearing, setText).
    void shownTextChanged();

protected:
    QString textFromDateTime(const QDateTime& dateTime) const override;
    void stepBy(int steps) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillIfBlank();
    void buildCalendarButtons();
    void buildTimeDropDown();
    void placeDropButton();

    EditKind m_kind = etDate;
    bool m_blank = true;
    class QPushButton* m_todayButton = nullptr;
    class QPushButton* m_clearButton = nullptr;
    class QToolButton* m_dropButton = nullptr;
    class TimeDropDown* m_timeDropDown = nullptr;
};
