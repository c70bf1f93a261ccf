#pragma once

#include "platform/formdialog.h"

class QKeyEvent;
class QLabel;
class TPanel;
class TscGPButton;
class TscGPEdit;

// The page window of the seal-and-link dialog: the pages to link an item to, typed as numbers
// separated by commas. Closes with Accepted on "保存" with a well-formed (or empty) text; the caller
// reads the text from edtym afterwards.
class TfrmSetGLPage : public TFormDialog {
    Q_OBJECT
public:
    explicit TfrmSetGLPage(QWidget* owner = nullptr);
    ~TfrmSetGLPage() override;

    TPanel* pnl1;
    QLabel* lbl1;
    TscGPEdit* edtym;
    QLabel* lbl2;
    TPanel* pnl2;
    TscGPButton* btn2;
    TscGPButton* scGPButton1;

    void FormShow() override;
    void btn2Click();
    void scGPButton1Click();
    // Drops every typed character but backspace, the comma and the digits; true when dropped.
    bool edtymKeyPress(QKeyEvent* Key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CheckYMText();
};

extern TfrmSetGLPage* frmSetGLPage;
