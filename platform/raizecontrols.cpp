#include "platform/raizecontrols.h"

#include "platform/raizetimepopup.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The drop-down calendar of a date field, with the today and clear buttons below its weeks. It asks
// for the buttons' room on top of its own: the drop-down is sized by this hint, and the weeks would
// otherwise be squeezed behind the buttons.
class ButtonCalendar : public QCalendarWidget {
public:
    using QCalendarWidget::QCalendarWidget;
    QWidget* buttonBar = nullptr;

    QSize minimumSizeHint() const override {
        QSize size = QCalendarWidget::minimumSizeHint();
        if (buttonBar)
            size.rheight() += buttonBar->sizeHint().height();
        return size;
    }
    QSize sizeHint() const override { return minimumSizeHint(); }
};

} // namespace

TRzLabel::TRzLabel(QWidget* parent, const QString& name) : QLabel(parent) {
    setObjectName(name);
    setAutoFillBackground(false);
}

void TRzLabel::setAutoSize(bool autoSize) {
    m_autoSize = autoSize;
    updateGeometry();
}

QSize TRzLabel::sizeHint() const {
    if (m_autoSize)
        return QLabel::sizeHint();
    const QMargins m = contentsMargins();
    return {minimumWidth(), fontMetrics().height() + m.top() + m.bottom()};
}

QSize TRzLabel::minimumSizeHint() const {
    return m_autoSize ? QLabel::minimumSizeHint() : sizeHint();
}

TRzComboBox::TRzComboBox(QWidget* parent, const QString& name) : QComboBox(parent) {
    setObjectName(name);
    setEditable(false);
}

TRzDateTimeEdit::TRzDateTimeEdit(QWidget* parent, const QString& name) : QDateTimeEdit(parent) {
    setObjectName(name);
    setEditKind(etDate, QStringLiteral("yyyy-MM-dd"));
    // The spin box writes its own edit with the edit's signals blocked: a new value is seen by its
    // own signal, a change of the blank state by the edit's.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &TRzDateTimeEdit::shownTextChanged);
    connect(lineEdit(), &QLineEdit::textChanged, this, &TRzDateTimeEdit::shownTextChanged);
}

void TRzDateTimeEdit::setEditKind(EditKind kind, const QString& format) {
    m_kind = kind;
    setCalendarPopup(kind == etDate);
    setDisplayFormat(format);
    if (kind == etDate)
        buildCalendarButtons();
    else
        buildTimeDropDown();
    // A time field drops down its chooser from a button of its own in place of the spin arrows.
    const bool timeField = kind == etTime;
    setButtonSymbols(timeField ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
    if (m_dropButton) {
        m_dropButton->setVisible(timeField);
        lineEdit()->setTextMargins(0, 0, timeField ? m_dropButton->sizeHint().width() : 0, 0);
        placeDropButton();
    }
    // The display format decides which sections exist; the blank state stays as it was.
    setBlank(m_blank);
}

void TRzDateTimeEdit::buildCalendarButtons() {
    if (m_todayButton)
        return;
    auto* calendar = new ButtonCalendar(this);
    setCalendarWidget(calendar);
    auto* bar = new QWidget(calendar);
    calendar->buttonBar = bar;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 4);
    m_todayButton = new QPushButton(bar);
    m_clearButton = new QPushButton(bar);
    row->addWidget(m_todayButton);
    row->addStretch(1);
    row->addWidget(m_clearButton);
    calendar->layout()->addWidget(bar);
    // A date picked in the calendar (click, or Enter on the date chosen with the keys) fills the field.
    for (auto signal : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
        connect(calendar, signal, this, [this](QDate picked) {
            m_blank = false;
            setDate(picked);
            lineEdit()->setText(textFromDateTime(dateTime()));
        });
    connect(m_todayButton, &QPushButton::clicked, this, [this] {
        setBlank(false);
        setDate(QDate::currentDate());
        calendarWidget()->window()->hide();
    });
    connect(m_clearButton, &QPushButton::clicked, this, [this] {
        setBlank(true);
        calendarWidget()->window()->hide();
    });
    applyCaptions();
}

void TRzDateTimeEdit::buildTimeDropDown() {
    if (m_dropButton)
        return;
    m_dropButton = new QToolButton(this);
    m_dropButton->setArrowType(Qt::DownArrow);
    m_dropButton->setAutoRaise(true);
    m_dropButton->setCursor(Qt::ArrowCursor);
    m_dropButton->setFocusPolicy(Qt::NoFocus);
    m_timeDropDown = new TimeDropDown(this);
    connect(m_dropButton, &QToolButton::clicked, this, [this] {
        if (isReadOnly())
            return;
        m_timeDropDown->popUp(m_blank ? QTime::currentTime() : time());
    });
    connect(m_timeDropDown, &TimeDropDown::timeSet, this, [this](const QTime& chosen) {
        m_blank = false;
        setDateTime(QDateTime(QDate(2000, 1, 1), chosen));
        lineEdit()->setText(textFromDateTime(dateTime()));
    });
    connect(m_timeDropDown, &TimeDropDown::cleared, this, [this] { setBlank(true); });
    applyCaptions();
}

void TRzDateTimeEdit::placeDropButton() {
    if (!m_dropButton)
        return;
    const int w = m_dropButton->sizeHint().width();
    m_dropButton->setGeometry(width() - w - 2, 2, w, qMax(0, height() - 4));
}

void TRzDateTimeEdit::resizeEvent(QResizeEvent* event) {
    QDateTimeEdit::resizeEvent(event);
    placeDropButton();
}

void TRzDateTimeEdit::applyCaptions() {
    if (m_todayButton)
        m_todayButton->setText(CaptionToday);
    if (m_clearButton)
        m_clearButton->setText(CaptionClear);
    if (m_timeDropDown)
        m_timeDropDown->setCaptions(CaptionAM, CaptionPM, CaptionSet, CaptionClear);
}

void TRzDateTimeEdit::setBlank(bool blank) {
    m_blank = blank;
    lineEdit()->setText(textFromDateTime(dateTime()));
}

QString TRzDateTimeEdit::Text() const {
    return m_blank ? QString() : text();
}

void TRzDateTimeEdit::setText(const QString& text) {
    const QString format = displayFormat();
    const QTime time = m_kind == etTime ? QTime::fromString(text, format) : QTime(0, 0);
    const QDate date = m_kind == etTime ? QDate(2000, 1, 1) : QDate::fromString(text, format);
    if (!time.isValid() || !date.isValid()) {
        setBlank(true);
        return;
    }
    m_blank = false;
    setDateTime(QDateTime(date, time));
    lineEdit()->setText(textFromDateTime(dateTime()));
}

QString TRzDateTimeEdit::textFromDateTime(const QDateTime& dateTime) const {
    return m_blank ? QString() : QDateTimeEdit::textFromDateTime(dateTime);
}

void TRzDateTimeEdit::fillIfBlank() {
    if (!m_blank)
        return;
    m_blank = false;
    const QDateTime now = QDateTime::currentDateTime();
    setDateTime(m_kind == etTime ? QDateTime(QDate(2000, 1, 1), QTime(now.time().hour(), now.time().minute()))
                                 : QDateTime(now.date(), QTime(0, 0)));
    lineEdit()->setText(textFromDateTime(dateTime()));
}

void TRzDateTimeEdit::stepBy(int steps) {
    // The first step out of the blank state shows today (or now) rather than a step from it.
    if (m_blank) {
        fillIfBlank();
        return;
    }
    QDateTimeEdit::stepBy(steps);
}

void TRzDateTimeEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool navigation = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape ||
                            key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool erase = key == Qt::Key_Delete || key == Qt::Key_Backspace;
    if (!m_blank && erase && lineEdit()->selectedText() == lineEdit()->text()) {
        // Erasing the whole value clears the field.
        setBlank(true);
        event->accept();
        return;
    }
    if (m_blank && erase) {
        event->accept();
        return;
    }
    if (!navigation)
        fillIfBlank();
    QDateTimeEdit::keyPressEvent(event);
}

void TRzDateTimeEdit::mousePressEvent(QMouseEvent* event) {
    // A click only opens the field or its calendar: a blank field stays blank until a date is
    // picked. The calendar then opens on today.
    if (m_blank && m_kind == etDate) {
        setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        lineEdit()->clear();
    }
    QDateTimeEdit::mousePressEvent(event);
}

void TRzDateTimeEdit::wheelEvent(QWheelEvent* event) {
    if (m_blank) {
        fillIfBlank();
        event->accept();
        return;
    }
    QDateTimeEdit::wheelEvent(event);
}
