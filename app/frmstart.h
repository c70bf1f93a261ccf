#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// The splash window: shown modally at start-up, closed by its timer after 3000 ms.
class Tfrmstart : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmstart(QWidget* owner = nullptr);

    QLabel* imgstart;
    QLabel* img1;
    QLabel* lbl1;
    QLabel* lblcopyright;
    QLabel* lblCenter;
    QLabel* img2;
    QLabel* lbl2;
    QTimer* tmr1;

    void FormCreate();
    void tmr1Timer();

protected:
    void showEvent(QShowEvent* event) override;
};
