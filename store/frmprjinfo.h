#pragma once

#include <QDialog>

class QLabel;
class QSortFilterProxyModel;
class TPanel;
class TMemTableEh;
class TcxGrid;
class TcxGridDBTableView;
class TscGPButton;
class TscGPEdit;

// The project list: search, create, open, delete, export and import projects. Shown modally; closes
// with Accepted after a project was opened or created (the open-project state then names it).
class TfrmPrjInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrjInfo(QWidget* owner = nullptr);
    ~TfrmPrjInfo() override;

    TPanel* pnlFind;
    QLabel* lblFind;
    TscGPEdit* edtFind;
    TscGPButton* btn1;
    TPanel* pnlGrid;
    TcxGrid* cxGrid1;
    TcxGridDBTableView* cxgrdbtblvwGrid1DBTableView1;
    TPanel* pnlButtons;
    TscGPButton* btnDR;
    TscGPButton* btnDC;
    TscGPButton* btnAdd;
    TscGPButton* btnDel;
    TscGPButton* btnOpen;
    TscGPButton* btnClose;
    // The in-memory copy of the last list query.
    TMemTableEh* MemTableEh1;

    void btn1Click();
    void btnAddClick();
    void btnOpenClick();
    void cxgrdbtblvwGrid1DBTableView1DblClick();
    void btnDelClick();
    void btnCloseClick();
    void btnDCClick();
    void btnDRClick();

    void LoadPrjList();
    int ExportPrj(const QString& sPrjName, QString& sMsg);

    // The row of MemTableEh1 that the grid's current row shows; -1 when there is none.
    int currentRecord() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void loadRows(const QString& sql, const QString& pattern);
    void selectFirstRecord();
    void sortByColumn(int column);
    void fitColumns();
    void keepMinimumWidth(int column, int oldSize, int newSize);
    void focusGrid();

    QSortFilterProxyModel* m_sorted;
};

extern TfrmPrjInfo* frmPrjInfo;
