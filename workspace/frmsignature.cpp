/*
 * Builds and runs the seal-and-link dialog: a fixed-width left column with a hidden file selector,
 * the grid of the project's review items and the link, unlink and jump buttons, beside a document
 * host that fills the rest. On show, the viewer is looked up on the host, sPdfFile is opened in it
 * and the list is loaded. Link and unlink write an item's Location through ReviewItems and reload
 * the list, which also resets the jump state that the jump button cycles through. Closing goes
 * through done(), which saves the active document first.
 */
#include "workspace/frmsignature.h"
#include "adapters/existingfile.h"
#include "platform/designfont.h"

#include "adapters/memtable.h"
#include "adapters/texttrim.h"
#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/raizecontrols.h"
#include "platform/spaddin.h"
#include "platform/spapplication.h"
#include "platform/spdocument.h"
#include "platform/tcolor.h"
#include "store/datamodule.h"
#include "ui/designedwidgets.h"
#include "workspace/frmsetglpage.h"
#include "workspace/reviewitems.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

// Points at the most recently constructed dialog; the destructor clears it only while it still
// points at that instance.
TfrmSignature* frmSignature = nullptr;

TfrmSignature::TfrmSignature(QWidget* owner) : TFormDialog(owner) {
    setObjectName(QStringLiteral("frmSignature"));
    buildLayout();
    connect(btn1, &QAbstractButton::clicked, this, guarded(this, &TfrmSignature::btn1Click));
    connect(btn2, &QAbstractButton::clicked, this, guarded(this, &TfrmSignature::btn2Click));
    connect(btn3, &QAbstractButton::clicked, this, guarded(this, &TfrmSignature::btn3Click));
    // activated fires on every user choice, also of the entry already shown, which
    // cbbSelectFileSelect skips by comparing with sFileKind.
    connect(cbbSelectFile, &QComboBox::activated, this, guarded(this, &TfrmSignature::cbbSelectFileSelect));
    // Runs after the layout exists: it resets the jump state and marks the bid document as the
    // shown kind.
    FormCreate();
    frmSignature = this;
}

TfrmSignature::~TfrmSignature() {
    FormDestroy();
    if (frmSignature == this)
        frmSignature = nullptr;
}

void TfrmSignature::buildLayout() {
    setWindowTitle(QStringLiteral("签章"));
    setFont(designFont(14));
    resize(1184, 600);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    pnl1 = designedPanel(this, QStringLiteral("pnl1"));
    pnl1->setFixedWidth(385);
    auto* left = new QVBoxLayout(pnl1);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);

    // The file selector stays hidden: the grid begins at the top.
    pnl3 = designedPanel(pnl1, QStringLiteral("pnl3"));
    pnl3->setFixedHeight(57);
    auto* selector = new QHBoxLayout(pnl3);
    selector->setContentsMargins(8, 8, 8, 8);
    lbl1 = new QLabel(QStringLiteral("选择文件："), pnl3);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    cbbSelectFile = new TRzComboBox(pnl3, QStringLiteral("cbbSelectFile"));
    selector->addWidget(lbl1);
    selector->addWidget(cbbSelectFile, 1);
    pnl3->hide();
    left->addWidget(pnl3);

    pnl2 = designedPanel(pnl1, QStringLiteral("pnl2"));
    auto* gridBox = new QVBoxLayout(pnl2);
    gridBox->setContentsMargins(0, 0, 0, 0);
    // Its three fields are the grid's columns in this order; the widths set below apply to them by
    // position, and the last one also stretches.
    MemTableEhMTFile = new TMemTableEh(this, QStringLiteral("MemTableEhMTFile"),
                                       {{QStringLiteral("type"), QStringLiteral("类型")},
                                        {QStringLiteral("Element"), QStringLiteral("评审项")},
                                        {QStringLiteral("Location"), QStringLiteral("页码")}});
    cxGrid1 = new TcxGrid(pnl2, QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = new TcxGridDBTableView(cxGrid1, QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1->setView(cxGrid1DBTableView1);
    cxGrid1DBTableView1->setModel(MemTableEhMTFile);
    cxGrid1DBTableView1->setWordWrap(true);
    cxGrid1DBTableView1->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = {100, 180, 103};
    for (int i = 0; i < 3; ++i)
        cxGrid1DBTableView1->setColumnWidth(i, widths[i]);
    gridBox->addWidget(cxGrid1);
    left->addWidget(pnl2, 1);

    pnl4 = designedPanel(pnl1, QStringLiteral("pnl4"));
    pnl4->setFixedHeight(41);
    auto* bar = new QHBoxLayout(pnl4);
    bar->setContentsMargins(0, 3, 0, 3);
    bar->setSpacing(0);
    bar->addStretch(1);
    btn3 = designedButton(pnl4, QStringLiteral("btn3"), QStringLiteral("关联"), 0, 14);
    btn2 = designedButton(pnl4, QStringLiteral("btn2"), QStringLiteral("取消关联"), 0, 14);
    btn1 = designedButton(pnl4, QStringLiteral("btn1"), QStringLiteral("跳转"), 0, 14);
    for (TscGPButton* button : {btn3, btn2, btn1})
        button->setFixedSize(129, 35);
    for (TscGPButton* b : {btn3, btn2, btn1})
        bar->addWidget(b);
    left->addWidget(pnl4);

    SPApplication1 = new TSPApplication(this, QStringLiteral("SPApplication1"));
    root->addWidget(pnl1);
    root->addWidget(SPApplication1, 1);
}

void TfrmSignature::FormCreate() {
    TZIndex = -1;
    sTZTJ.clear();
    YMList.clear();
    sFileKind = kBidFileKind;
}

void TfrmSignature::FormDestroy() {
    YMList.clear();
}

void TfrmSignature::FormShow() {
    // The viewer is looked up anew on each show; before the first show pdfrdr1 is null, which
    // cbbSelectFileSelect checks.
    pdfrdr1 = findPdfFun(SPApplication1->Application());
    // A path that names no existing file leaves the viewer as it is; the list loads either way.
    if (isExistingFile(sPdfFile))
        pdfrdr1->ShowDocument(pdfrdr1->OpenFile(sPdfFile));
    LoadSigList();
}

void TfrmSignature::LoadSigList() {
    // JumpState holds references to this dialog's fields, so the reset inside reloadList clears
    // sTZTJ and YMList here.
    ReviewItems::reloadList(MemTableEhMTFile, cxGrid1DBTableView1, sCurPrjName, {sTZTJ, YMList, TZIndex});
}

void TfrmSignature::btn1Click() {
    // Repeated clicks on one item walk its pages: for Location "3,7" they go to page 3, then 7,
    // then 3 again.
    ReviewItems::jumpSelected(cxGrid1DBTableView1, MemTableEhMTFile, SPApplication1->ActiveDocument(),
                              {sTZTJ, YMList, TZIndex});
}

void TfrmSignature::btn3Click() {
    const int row = ReviewItems::selectedRow(cxGrid1DBTableView1, MemTableEhMTFile);
    if (row < 0)
        return;
    // An existing link is never overwritten here; the item must be unlinked first.
    if (ReviewItems::isLinked(MemTableEhMTFile->text(row, QStringLiteral("Location")))) {
        showInfo(this, QStringLiteral("该评审项已关联到投标文件，请先取消关联后再进行关联"), QString());
        return;
    }
    QString pages;
    {
        // The page window lives only in this block: its text is copied before it is destroyed,
        // ahead of any database write.
        TfrmSetGLPage pageWindow(this);
        if (pageWindow.exec() != QDialog::Accepted)
            return;
        pages = trimBlanksAndControls(pageWindow.edtym->text());
    }
    if (pages.isEmpty())
        return;
    // The list is loaded again whether or not the item was found: it shows what is stored.
    const Lookup item =
        ReviewItems::setLocation(MemTableEhMTFile->text(row, QStringLiteral("Element")),
                                 MemTableEhMTFile->text(row, QStringLiteral("type")), sCurPrjName, pages);
    LoadSigList();
    // Only a failed lookup or update is reported; an item no longer found (Absent) passes silently
    // after the reload.
    if (item == Lookup::Failed)
        showInfo(this, ReviewItems::kLinkFailed, QString());
}

void TfrmSignature::btn2Click() {
    // The question comes before the row is checked, so it is asked even when the selected item has
    // no link.
    if (!confirmOkCancel(this, QStringLiteral("确定要取消关联吗？"), MsgResult::Ok))
        return;
    const int row = ReviewItems::selectedRow(cxGrid1DBTableView1, MemTableEhMTFile);
    if (row < 0 || !ReviewItems::isLinked(MemTableEhMTFile->text(row, QStringLiteral("Location"))))
        return;
    // An empty Location unlinks: isLinked is false for it after the reload.
    const Lookup item =
        ReviewItems::setLocation(MemTableEhMTFile->text(row, QStringLiteral("Element")),
                                 MemTableEhMTFile->text(row, QStringLiteral("type")), sCurPrjName, QString());
    LoadSigList();
    if (item == Lookup::Failed)
        showInfo(this, ReviewItems::kUnlinkFailed, QString());
}

void TfrmSignature::cbbSelectFileSelect(int index) {
    const QString kind = cbbSelectFile->itemText(index);
    if (kind == sFileKind)
        return;
    if (kind == kBidFileKind)
        sPdfFile = sTBFile;
    else if (kind == kListFileKind)
        sPdfFile = sQDFile;
    sFileKind = kind;
    // Without a viewer (before the first show) only the kind and path change; FormShow opens
    // sPdfFile later.
    if (pdfrdr1 && isExistingFile(sPdfFile))
        pdfrdr1->ShowDocument(pdfrdr1->OpenFile(sPdfFile));
}

void TfrmSignature::FormClose() {
    ISPDocument* doc = SPApplication1->ActiveDocument();
    // Saved back to the path joined from its folder and file name, so placed seals stay in that
    // file.
    if (doc)
        doc->Save(doc->Folder() + doc->FileName());
}

void TfrmSignature::done(int result) {
    // The save comes first: if it raises, QDialog::done is never reached and the dialog stays
    // open.
    FormClose();
    QDialog::done(result);
}

void TfrmSignature::closeEvent(QCloseEvent* event) {
    // The close goes through done(), which saves; a save that raises keeps the dialog open.
    if (!isVisible()) {
        event->accept();
        return;
    }
    // Ignored so the window is not closed directly; whether it closes is left to reject().
    event->ignore();
    reject();
}
