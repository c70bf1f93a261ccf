#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// A borderless window with a looping animation and one line of text, shown while a long operation
// runs on the user-interface thread.
class TfrmWaitForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWaitForm(QWidget* owner = nullptr);

    QLabel* img1;
    QLabel* lbl1;
    QTimer* tmr1;
    int iImgIndex = 1;

    void FormCreate();
    void tmr1Timer();
};

extern TfrmWaitForm* frmWaitForm;
