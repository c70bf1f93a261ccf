#pragma once

#include <QFrame>
#include <QTime>

class QPushButton;
class QSpinBox;

// The drop-down of a time field: hour (1 to 12) and minute, before or after noon, and the buttons
// that set the chosen time or clear the field.
class TimeDropDown : public QFrame {
    Q_OBJECT
public:
    explicit TimeDropDown(QWidget* field);

    void setCaptions(const QString& am, const QString& pm, const QString& set, const QString& clear);
    // Shows the drop-down below the field, starting from `time`.
    void popUp(const QTime& time);

    QSpinBox* hourBox() const { return m_hour; }
    QSpinBox* minuteBox() const { return m_minute; }
    QPushButton* amButton() const { return m_am; }
    QPushButton* pmButton() const { return m_pm; }
    QPushButton* setButton() const { return m_set; }
    QPushButton* clearButton() const { return m_clear; }

Q_SIGNALS:
    void timeSet(const QTime& time);
    void cleared();

private:
    QTime chosenTime() const;

    QWidget* m_field;
    QSpinBox* m_hour;
    QSpinBox* m_minute;
    QPushButton* m_am;
    QPushButton* m_pm;
    QPushButton* m_set;
    QPushButton* m_clear;
};
