#pragma once

#include "platform/formdialog.h"

class QComboBox;
class QLabel;
class TPanel;
class TscGPButton;
class TscGPEdit;
class TscGPMemo;

// "新增文件": chooses a file to add to the bid, the name it is stored under and a remark. Closes with
// Accepted once a file that exists is chosen; the caller then reads the edits, the kind and the memo.
class TfrmAddFile : public TFormDialog {
    Q_OBJECT
public:
    explicit TfrmAddFile(QWidget* owner = nullptr);
    ~TfrmAddFile() override;

    QLabel* lbl6;
    TscGPEdit* edtFilePath;
    TscGPButton* btn3;
    QLabel* lbl2;
    TscGPEdit* edtFileName;
    QLabel* lbl4;
    TscGPMemo* mmoBZ;
    QLabel* lbl1;
    QComboBox* cbbFileType;
    TPanel* pnl7;
    TPanel* pnlButtons;
    TscGPButton* btn2;
    TscGPButton* scGPButton1;

    void FormShow() override;
    void btn3Click();
    void btn2Click();
    void scGPButton1Click();

private:
    void refuse(const QString& text);
};

extern TfrmAddFile* frmAddFile;
