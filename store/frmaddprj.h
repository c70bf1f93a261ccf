#pragma once

#include "platform/formdialog.h"

class QLabel;
class TPanel;
class TscGPButton;
class TscGPEdit;

// The new-project window: chooses a tender package, previews the project it carries and creates
// the project from it. Closes with Accepted after a creation, the new project then being open.
class TfrmAddPrj : public TFormDialog {
    Q_OBJECT
public:
    explicit TfrmAddPrj(QWidget* owner = nullptr);
    ~TfrmAddPrj() override;

    QLabel* lbl1;
    QLabel* lbl2;
    QLabel* lbl3;
    QLabel* lbl4;
    QLabel* lbl5;
    TscGPEdit* edtPrjLJ;
    TscGPEdit* edtprjname;
    TscGPEdit* edt1lprjlx;
    TscGPEdit* edtcgfs;
    TscGPEdit* edtpbbf;
    TscGPButton* btn3;
    TPanel* pnl7;
    TPanel* pnl1;
    TscGPButton* btn1;
    TscGPButton* btn2;

    void btn3Click();
    void btn1Click();
    void btn2Click();

    // Full path of the chosen package.
    QString chosenPackage() const { return sZBFile; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow() override;
    int ReadZBFileInfo();
    bool CheckPrjName(const QString& name) const;
    void refuse(const QString& text, bool focusName);

    QString sZBFile;
};

extern TfrmAddPrj* frmAddPrj;
