/*
 * Pops up a frame below a time field where the hour (1 to 12), minute and before or after noon are
 * chosen. popUp() loads a 24-hour time into those controls; the set button converts them back and
 * emits timeSet, and the clear button emits cleared. Both buttons hide the popup before emitting.
 */
#include "platform/raizetimepopup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

TimeDropDown::TimeDropDown(QWidget* field) : QFrame(field, Qt::Popup), m_field(field) {
    setFrameShape(QFrame::StyledPanel);
    m_hour = new QSpinBox(this);
    m_hour->setRange(1, 12);
    m_hour->setWrapping(true);
    m_minute = new QSpinBox(this);
    m_minute->setRange(0, 59);
    m_minute->setWrapping(true);
    m_am = new QPushButton(this);
    m_pm = new QPushButton(this);
    // The group makes the AM and PM buttons exclusive, so exactly one stays checked once popUp()
    // has checked one.
    auto* noon = new QButtonGroup(this);
    for (QPushButton* b : {m_am, m_pm}) {
        b->setCheckable(true);
        noon->addButton(b);
    }
    m_set = new QPushButton(this);
    m_clear = new QPushButton(this);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_hour, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral(":"), this), 0, 1);
    layout->addWidget(m_minute, 0, 2);
    layout->addWidget(m_am, 1, 0);
    layout->addWidget(m_pm, 1, 2);
    layout->addWidget(m_set, 2, 0);
    layout->addWidget(m_clear, 2, 2);

    connect(m_set, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT timeSet(chosenTime());
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT cleared();
    });
}

void TimeDropDown::setCaptions(const QString& am, const QString& pm, const QString& set,
                               const QString& clear) {
    m_am->setText(am);
    m_pm->setText(pm);
    m_set->setText(set);
    m_clear->setText(clear);
}

void TimeDropDown::popUp(const QTime& time) {
    const int hour = time.hour();
    // Hour 0 shows as 12 and hour 13 as 1, so 00:30 appears as 12:30 before noon.
    m_hour->setValue(hour % 12 == 0 ? 12 : hour % 12);
    m_minute->setValue(time.minute());
    (hour < 12 ? m_am : m_pm)->setChecked(true);
    adjustSize();
    // The bottom-left corner of the field is mapped to screen coordinates, because a Qt::Popup
    // frame is a top-level window.
    move(m_field->mapToGlobal(QPoint(0, m_field->height())));
    show();
    m_hour->setFocus();
}

// 12 before noon is midnight, 12 after noon is noon.
QTime TimeDropDown::chosenTime() const {
    // For example, 12 after noon gives 12 % 12 + 12 = 12, and 7 after noon gives 19.
    const int hour = m_hour->value() % 12 + (m_pm->isChecked() ? 12 : 0);
    return QTime(hour, m_minute->value());
}
