#pragma once

#include "platform/elidedlabel.h"

#include <QStringList>
#include <QWidget>
#include <exception>
#include <functional>

class CheckSigEvent;
class IiWebPDFFun;
class ISPApplication;
class QKeyEvent;
class QLabel;
class QTextEdit;
class QToolButton;
class TcxGrid;
class TcxGridDBTableView;
class TcxScrollBox;
class TMemTableEh;
class TPanel;
class TscGPButton;
class TscGPEdit;
class TSPApplication;

// The bid workspace: the program's main window with its seven sections.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* owner = nullptr);
    ~TfrmMain() override;

    // State shared by the workspace operations.
    bool iCheck = true; // the viewer control could be created
    int TZIndex = -1;
    QString sTZTJ;
    QStringList YMList;
    IiWebPDFFun* pdfrdr1 = nullptr;
    IiWebPDFFun* pdfrdr2 = nullptr;
    IiWebPDFFun* pdfrdr3 = nullptr;

    // Top area.
    TPanel* pnltop;
    TPanel* pnl4;
    ElidedLabel* lblPrjName;
    TPanel* pnl5;
    QToolButton* btn18; // "项目信息"
    QToolButton* btnbz;
    QToolButton* btn12; // "使用帮助"
    QToolButton* btnabt;
    // Working area and the section toolbar.
    TPanel* pnl17;
    TPanel* pnl1;
    TPanel* pnlclient;
    TPanel* pnl3;
    TPanel* pnltoolbar;
    TscGPButton* scbtnXMXX;
    TscGPButton* scbtnZBWJ;
    TscGPButton* scbtnZBWJFJ;
    TscGPButton* scbtnTBWJ;
    TscGPButton* scbtnTBWJFJ;
    TscGPButton* scbtnKBYLB;
    TscGPButton* scbtnSCTBWJ;
    TPanel* pnledit;
    // Section 1: project information.
    TPanel* pnledit_XMXX;
    TcxScrollBox* scrlbx1;
    TPanel* pnl16;
    TscGPButton* btn14; // "保存"
    // Section 2: tender document.
    TPanel* pnledit_ZBWJ;
    TSPApplication* SPApplication1;
    // Section 3: tender files.
    TPanel* pnledit_ZBWJFJ;
    TPanel* pnl7;
    TcxGrid* cxGrid1;
    TcxGridDBTableView* cxgrdbtblvw1;
    TMemTableEh* MemTableEhZBFile;
    TPanel* pnl6;
    TscGPButton* btn3; // "导出"
    TscGPButton* btn4; // "打开"
    // Section 4: bid document and review items.
    TPanel* pnledit_TBWJ;
    TPanel* pnl8;
    QLabel* scImage1;
    QLabel* scLabel1;
    TscGPButton* btn5; // "导入投标文件"
    TscGPButton* btn8; // "关联"
    TscGPButton* btn7; // "取消关联"
    TscGPButton* btn6; // "跳转"
    TcxGrid* cxGrid2;
    TcxGridDBTableView* cxgrdbtblvwGrid1DBTableView1;
    TMemTableEh* MemTableEhTBSig;
    TscGPEdit* edtTBFileName;
    TscGPEdit* edtFilePath;
    TSPApplication* SPApplication2;
    // Section 5: bid attachments.
    TPanel* pnledit_TBWJFJ;
    TPanel* pnl12;
    TcxGrid* cxGrid4;
    TcxGridDBTableView* cxgrdbtblvwGrid4DBTableView1;
    TMemTableEh* MemTableEhMTFile;
    TPanel* pnl13;
    TscGPButton* btn11; // "新增"
    TscGPButton* btn10; // "删除"
    TscGPButton* btn1;  // "打开"
    // Section 6: bid-opening table.
    TPanel* pnledit_KBYLB;
    TcxScrollBox* scrlbxkbyl;
    // Section 7: generate.
    TPanel* pnledit_SCTBWJ;
    TPanel* pnl15;
    TscGPButton* btnyl;
    TscGPButton* btnsc;
    TPanel* pnlyulan;
    TSPApplication* SPApplication3;
    TPanel* pnltishi;
    QTextEdit* redtDB;

    // Life cycle.
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void FormDestroy();

    // Sections.
    void ToolBtnClick(QObject* Sender);
    void ShowEditPanel(int n);
    void SetToolBtnColor(int n);
    void LoadPrjData(bool ascending);
    void ShowFilePanels();
    void InitGridText();

    // Top bar.
    void btn18Click();
    void btnbzClick();
    void btn12Click();
    void btnabtClick();

    // The viewer probe's message.
    void CheckSig(const CheckSigEvent& Message);

    // Viewers.
    void SPApplication1ApplicationCreate(ISPApplication* application);
    void SPApplication2ApplicationCreate(ISPApplication* application);
    void SPApplication3ApplicationCreate(ISPApplication* application);
    void LoadZBWJ();
    void LoadTBWJ();
    void SaveTBWJ();
    void SaveAllPDF();
    void btnylClick();

    // Template forms and their field rules.
    [[nodiscard]] bool LoadZBSourceInfo();
    [[nodiscard]] bool LoadKBYLB();
    void SaveKBYLB();
    void btn14Click();
    void ComboBox1Select(QObject* Sender);
    bool EditOnKeyPress(QKeyEvent* Key);

    // File lists.
    void LoadZBFJList();
    void LoadTBFJList();
    void btn4Click();
    void btn3Click();
    void cxgrdbtblvw1CellDblClick();
    void btn1Click();
    void btn11Click();
    void btn10Click();
    void cxgrdbtblvwGrid4DBTableView1CellDblClick();

    // Review items and page links.
    void LoadSigList();
    void btn6Click();
    void btn7Click();
    void btn8Click();
    void cxgrdbtblvwGrid1DBTableView1DblClick();

    // Bid document import.
    void btn5Click();
    int DocToPDF(const QString& source, const QString& pdf, QString& sMsg);

    // Seal-and-link dialog and the generate operations.
    void btnQZClick();
    void btnscClick();
    void btnSCWJClick();
    int CheckKBYLB(QString& sMsg);
    int CheckTBWJ(QString& sMsg);
    int CheckTBWJQZ(QString& sMsg);
    int CheckTBBJ(QString& sMsg);
    int CheckXMXX(QString& sMsg);
    int CheckTBWJExists(QString& sMsg);
    [[nodiscard]] bool SaveMachineInfo();
    int MakeBidFile(QString& sMsg);

    // The message shown when the viewer control is missing and an operation needs it; false then.
    bool viewerInstalled();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void buildTopArea(TPanel* parent);
    void buildToolbar(TPanel* parent);
    void buildPages(TPanel* parent);
    void buildFileListPages();
    void buildBidDocumentPage();
    void buildGeneratePage();
    void connectViewers();
    void releaseViewers();
    void reloadShownDocument();
    int shownSection() const;
    bool buildForm(TcxScrollBox* box, const std::function<bool()>& buildAndLoad, const QString& unreadable,
                   std::exception_ptr& failure);

    QList<TscGPButton*> m_sectionButtons;
    QList<TPanel*> m_pages;
    // The preview's document while the viewers are released for the project list.
    QString m_releasedPreview;
    // The bid-opening form was built and loaded in full for the open project: only then do its
    // fields hold the project's values, and only then does a save store them.
    bool m_bidOpeningLoaded = false;
};

extern TfrmMain* frmMain;
