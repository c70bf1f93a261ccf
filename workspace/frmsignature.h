#pragma once

#include "platform/formdialog.h"

#include <QStringList>

class IiWebPDFFun;
class QLabel;
class TMemTableEh;
class TPanel;
class TRzComboBox;
class TSPApplication;
class TcxGrid;
class TcxGridDBTableView;
class TscGPButton;

// The entries of the dialog's file selector: the bid document and a bid attachment.
inline const QString kBidFileKind = QStringLiteral("投标文件");
inline const QString kListFileKind = QStringLiteral("投标清单文件");

// The seal-and-link dialog: the bid PDF in a viewer of its own, where seals can be placed, beside the
// project's review items, which are linked to one or several typed pages. When it closes, the shown
// document is saved in place, seals included.
class TfrmSignature : public TFormDialog {
    Q_OBJECT
public:
    explicit TfrmSignature(QWidget* owner = nullptr);
    ~TfrmSignature() override;

    TPanel* pnl1;
    TPanel* pnl3;
    QLabel* lbl1;
    TRzComboBox* cbbSelectFile;
    TPanel* pnl2;
    TcxGrid* cxGrid1;
    TcxGridDBTableView* cxGrid1DBTableView1;
    TMemTableEh* MemTableEhMTFile;
    TPanel* pnl4;
    TscGPButton* btn3;
    TscGPButton* btn2;
    TscGPButton* btn1;
    TSPApplication* SPApplication1;
    IiWebPDFFun* pdfrdr1 = nullptr;

    // Jump state, as in the main window.
    int TZIndex = -1;
    QString sTZTJ;
    QStringList YMList;
    // Full paths of the document shown, the bid document and the second file offered by the selector.
    QString sPdfFile;
    QString sTBFile;
    QString sQDFile;
    // The kind the file selector shows.
    QString sFileKind;

    void FormCreate();
    void FormShow() override;
    void FormClose();
    void FormDestroy();
    void btn1Click();
    void btn3Click();
    void btn2Click();
    void cbbSelectFileSelect(int index);

    // Closing saves the shown document first; when that save fails the dialog stays open.
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadSigList();
    void buildLayout();
};

extern TfrmSignature* frmSignature;
