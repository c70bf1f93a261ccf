// The designed components of the main window and where they sit.

#include "adapters/memtable.h"
#include "platform/components.h"
#include "platform/designfont.h"
#include "platform/elidedlabel.h"
#include "platform/spapplication.h"
#include "platform/tcolor.h"
#include "ui/designedwidgets.h"
#include "workspace/frmmain.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// Constructing the layout on the widget installs it as that widget's layout; spacing is zero and
// all four margins are equal.
QVBoxLayout* vbox(QWidget* widget, int margin = 0) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

QHBoxLayout* hbox(QWidget* widget, int margin = 0, int spacing = 0) {
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

// A bar of buttons aligned to the right, along the bottom of a page.
TPanel* buttonBar(QWidget* parent, const QString& name, const QList<TscGPButton*>& buttons, int height = 52) {
    TPanel* bar = designedPanel(parent, name);
    bar->setFixedHeight(height);
    QHBoxLayout* layout = hbox(bar, 6, 8);
    // The leading stretch pushes every button to the right end of the bar. Buttons created without
    // a parent are reparented to the bar here.
    layout->addStretch(1);
    for (TscGPButton* b : buttons) {
        b->setParent(bar);
        layout->addWidget(b);
    }
    return bar;
}

// One grid column: the table field, the header caption, and the width in pixels.
struct Column {
    QString field;
    QString caption;
    int width; // 0: not shown
};

// The field list keeps the order of the columns. grid() hides and sizes view columns by index i
// from its own list, so the table and its grid must be built from lists in the same order.
TMemTableEh* table(QObject* owner, const QString& name, const QList<Column>& columns) {
    QList<TMemTableEh::Field> fields;
    for (const Column& c : columns)
        fields.append({c.field, c.caption, c.width});
    return new TMemTableEh(owner, name, fields);
}

TcxGridDBTableView* grid(TPanel* parent, const QString& gridName, const QString& viewName, TMemTableEh* data,
                         const QList<Column>& columns, TcxGrid** gridOut) {
    // Word wrap together with ResizeToContents rows lets a row grow to fit wrapped cell text.
    auto* g = new TcxGrid(parent, gridName);
    auto* view = new TcxGridDBTableView(g, viewName);
    g->setView(view);
    view->setModel(data);
    view->setWordWrap(true);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).width == 0) {
            view->setColumnHidden(i, true);
        } else {
            view->setColumnWidth(i, columns.at(i).width);
        }
    }
    // A new layout is installed on parent, so each parent panel takes one grid. The grid goes back
    // through gridOut and the view through the return value.
    vbox(parent)->addWidget(g);
    *gridOut = g;
    return view;
}

// The last two columns have width 0, so they are hidden in the grid but still exist as fields in
// the table rows.
const QList<Column> kFileColumns = {{QStringLiteral("FileName"), QStringLiteral("文件名"), 250},
                                    {QStringLiteral("sFileType"), QStringLiteral("文件类型"), 250},
                                    {QStringLiteral("FileBZ"), QStringLiteral("备注"), 300},
                                    {QStringLiteral("FilePath"), QStringLiteral("文件存放位置"), 0},
                                    {QStringLiteral("FileType"), QStringLiteral("FileType"), 0}};

} // namespace

void TfrmMain::buildLayout() {
    // Three bands: a fixed 117-pixel top, a middle that takes all remaining height, and inside the
    // middle a stretching client column between two 30-pixel side panels.
    setFont(designFont(14));
    resize(1184, 670);
    QVBoxLayout* root = vbox(this);
    pnltop = designedPanel(this, QStringLiteral("pnltop"));
    pnltop->setFixedHeight(117);
    root->addWidget(pnltop);
    buildTopArea(pnltop);

    auto* middle = new QWidget(this);
    root->addWidget(middle, 1);
    QHBoxLayout* columns = hbox(middle);
    pnl17 = designedPanel(middle, QStringLiteral("pnl17"));
    pnl17->setFixedWidth(30);
    pnlclient = designedPanel(middle, QStringLiteral("pnlclient"));
    pnl1 = designedPanel(middle, QStringLiteral("pnl1"));
    pnl1->setFixedWidth(30);
    columns->addWidget(pnl17);
    columns->addWidget(pnlclient, 1);
    columns->addWidget(pnl1);

    // The client column stacks a 4-pixel spacer, the 73-pixel toolbar and the page area; only the
    // page area stretches.
    QVBoxLayout* client = vbox(pnlclient);
    pnl3 = designedPanel(pnlclient, QStringLiteral("pnl3"));
    pnl3->setFixedHeight(4);
    pnltoolbar = designedPanel(pnlclient, QStringLiteral("pnltoolbar"));
    pnltoolbar->setFixedHeight(73);
    pnledit = designedPanel(pnlclient, QStringLiteral("pnledit"));
    client->addWidget(pnl3);
    client->addWidget(pnltoolbar);
    client->addWidget(pnledit, 1);
    // Both builders use the panels created above, so they must run after them.
    buildToolbar(pnltoolbar);
    buildPages(pnledit);
}

void TfrmMain::buildTopArea(TPanel* parent) {
    QVBoxLayout* layout = vbox(parent);
    pnl4 = designedPanel(parent, QStringLiteral("pnl4"));
    pnl4->setFixedHeight(41);
    lblPrjName = new ElidedLabel(pnl4, QStringLiteral("lblPrjName"));
    lblPrjName->setAlignment(Qt::AlignCenter);
    lblPrjName->setFont(designFont(19));
    vbox(pnl4)->addWidget(lblPrjName);

    pnl5 = designedPanel(parent, QStringLiteral("pnl5"));
    pnl5->setFixedHeight(50);
    pnl5->setFocusPolicy(Qt::StrongFocus);
    QHBoxLayout* bar = hbox(pnl5, 0, 6);
    // This replaces the zero margins set by hbox, keeping 12 pixels on the right only. The stretch
    // then pushes the four buttons against that margin.
    bar->setContentsMargins(0, 0, 12, 0);
    bar->addStretch(1);
    // Each flat button is a 54×50 auto-raise tool button with its text under a standard style
    // icon, parented to pnl5.
    auto flat = [this](const QString& name, const QString& caption, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(pnl5);
        b->setObjectName(name);
        b->setText(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFixedSize(54, 50);
        b->setFont(designFont(12));
        return b;
    };
    btn18 = flat(QStringLiteral("btn18"), QStringLiteral("项目信息"), QStyle::SP_DirIcon);
    btnbz = flat(QStringLiteral("btnbz"), QStringLiteral("软件设置"), QStyle::SP_FileDialogDetailedView);
    btn12 = flat(QStringLiteral("btn12"), QStringLiteral("使用帮助"), QStyle::SP_DialogHelpButton);
    btnabt = flat(QStringLiteral("btnabt"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    // The buttons appear left to right in this order.
    for (QToolButton* b : {btn18, btnbz, btn12, btnabt})
        bar->addWidget(b);

    layout->addWidget(pnl4);
    layout->addWidget(pnl5);
    layout->addStretch(1);
}

// Each section holds a pointer to the TfrmMain member that receives its button, so one loop both
// creates the buttons and fills the fields.
void TfrmMain::buildToolbar(TPanel* parent) {
    struct Section {
        TscGPButton* TfrmMain::*button;
        QString name;
        QString caption;
        int x;
        QStyle::StandardPixmap icon;
    };
    const QList<Section> sections = {
        {&TfrmMain::scbtnXMXX, QStringLiteral("scbtnXMXX"), QStringLiteral("  项目信息"), 6,
         QStyle::SP_FileDialogInfoView},
        {&TfrmMain::scbtnZBWJ, QStringLiteral("scbtnZBWJ"), QStringLiteral("  招标文件"), 135,
         QStyle::SP_FileIcon},
        {&TfrmMain::scbtnZBWJFJ, QStringLiteral("scbtnZBWJFJ"), QStringLiteral("  招标文件附件"), 265,
         QStyle::SP_DirOpenIcon},
        {&TfrmMain::scbtnTBWJ, QStringLiteral("scbtnTBWJ"), QStringLiteral("  投标文件"), 395,
         QStyle::SP_FileDialogContentsView},
        {&TfrmMain::scbtnTBWJFJ, QStringLiteral("scbtnTBWJFJ"), QStringLiteral("  投标文件附件"), 525,
         QStyle::SP_DirLinkIcon},
        {&TfrmMain::scbtnKBYLB, QStringLiteral("scbtnKBYLB"), QStringLiteral("  开标一览表"), 655,
         QStyle::SP_FileDialogListView},
        {&TfrmMain::scbtnSCTBWJ, QStringLiteral("scbtnSCTBWJ"), QStringLiteral("  生成投标文件"), 785,
         QStyle::SP_DialogSaveButton},
    };
    // The buttons are placed by geometry, not by a layout. With y = 16 and height 41, each leaves
    // 73 − 57 = 16 pixels below it in the 73-pixel toolbar. The x positions step by about 130 for
    // 120-pixel buttons.
    for (const Section& s : sections) {
        auto* b = new TscGPButton(parent, s.name, s.caption);
        b->Tag = 3;
        b->setGeometry(s.x, 16, 120, 41);
        b->setFont(designFont(14));
        b->setIcon(style()->standardIcon(s.icon));
        b->Options.HotColor = TColor::accent;
        b->Options.FontHotColor = TColor::clWhite;
        // m_sectionButtons and m_pages are both built in the same seven-section order, XMXX
        // through SCTBWJ, so the same index picks a button and its page.
        m_sectionButtons.append(b);
        this->*s.button = b;
    }
}

void TfrmMain::buildPages(TPanel* parent) {
    // Every page is added to cell (0,0), so the pages stack in one place. All of them start
    // hidden, and a page that is shown fills the cell.
    auto* stack = new QGridLayout(parent);
    stack->setContentsMargins(0, 0, 0, 0);
    const std::pair<TPanel * TfrmMain::*, QString> pages[] = {
        {&TfrmMain::pnledit_XMXX, QStringLiteral("pnledit_XMXX")},
        {&TfrmMain::pnledit_ZBWJ, QStringLiteral("pnledit_ZBWJ")},
        {&TfrmMain::pnledit_ZBWJFJ, QStringLiteral("pnledit_ZBWJFJ")},
        {&TfrmMain::pnledit_TBWJ, QStringLiteral("pnledit_TBWJ")},
        {&TfrmMain::pnledit_TBWJFJ, QStringLiteral("pnledit_TBWJFJ")},
        {&TfrmMain::pnledit_KBYLB, QStringLiteral("pnledit_KBYLB")},
        {&TfrmMain::pnledit_SCTBWJ, QStringLiteral("pnledit_SCTBWJ")},
    };
    for (const auto& [member, name] : pages) {
        TPanel* page = designedPanel(parent, name);
        page->hide();
        stack->addWidget(page, 0, 0);
        m_pages.append(page);
        this->*member = page;
    }

    // Section 1: the project-information form, and the bar of its save that nothing shows.
    QVBoxLayout* xmxx = vbox(pnledit_XMXX);
    scrlbx1 = new TcxScrollBox(pnledit_XMXX, QStringLiteral("scrlbx1"));
    // btn14 has no parent until buttonBar reparents it.
    btn14 = designedButton(nullptr, QStringLiteral("btn14"), QStringLiteral("保存"));
    pnl16 = buttonBar(pnledit_XMXX, QStringLiteral("pnl16"), {btn14});
    pnl16->hide();
    xmxx->addWidget(scrlbx1, 1);
    xmxx->addWidget(pnl16);

    // Section 2: the tender document.
    SPApplication1 = new TSPApplication(pnledit_ZBWJ, QStringLiteral("SPApplication1"));
    vbox(pnledit_ZBWJ)->addWidget(SPApplication1);

    // These builders fill sections 3, 4 and 5 through the pnledit_* members, so they must run
    // after the page loop above.
    buildFileListPages();
    buildBidDocumentPage();

    // Section 6: the bid-opening form.
    scrlbxkbyl = new TcxScrollBox(pnledit_KBYLB, QStringLiteral("scrlbxkbyl"));
    vbox(pnledit_KBYLB)->addWidget(scrlbxkbyl);

    buildGeneratePage();
}

void TfrmMain::buildFileListPages() {
    // Section 3: the tender-side files.
    QVBoxLayout* zb = vbox(pnledit_ZBWJFJ);
    pnl7 = designedPanel(pnledit_ZBWJFJ, QStringLiteral("pnl7"));
    MemTableEhZBFile = table(this, QStringLiteral("MemTableEhZBFile"), kFileColumns);
    QList<Column> tenderColumns = kFileColumns;
    cxgrdbtblvw1 = grid(pnl7, QStringLiteral("cxGrid1"), QStringLiteral("cxgrdbtblvw1"), MemTableEhZBFile,
                        tenderColumns, &cxGrid1);
    btn3 = designedButton(nullptr, QStringLiteral("btn3"), QStringLiteral("导出"));
    btn4 = designedButton(nullptr, QStringLiteral("btn4"), QStringLiteral("打开"));
    pnl6 = buttonBar(pnledit_ZBWJFJ, QStringLiteral("pnl6"), {btn3, btn4});
    zb->addWidget(pnl7, 1);
    zb->addWidget(pnl6);

    // Section 5: the bid-side attachments.
    QVBoxLayout* tb = vbox(pnledit_TBWJFJ);
    pnl12 = designedPanel(pnledit_TBWJFJ, QStringLiteral("pnl12"));
    MemTableEhMTFile = table(this, QStringLiteral("MemTableEhMTFile"), kFileColumns);
    cxgrdbtblvwGrid4DBTableView1 =
        grid(pnl12, QStringLiteral("cxGrid4"), QStringLiteral("cxgrdbtblvwGrid4DBTableView1"),
             MemTableEhMTFile, kFileColumns, &cxGrid4);
    btn11 = designedButton(nullptr, QStringLiteral("btn11"), QStringLiteral("新增"));
    btn10 = designedButton(nullptr, QStringLiteral("btn10"), QStringLiteral("删除"), 2);
    btn1 = designedButton(nullptr, QStringLiteral("btn1"), QStringLiteral("打开"));
    pnl13 = buttonBar(pnledit_TBWJFJ, QStringLiteral("pnl13"), {btn11, btn10, btn1});
    tb->addWidget(pnl12, 1);
    tb->addWidget(pnl13);

    // Both file-list pages start with their grid and button bar hidden.
    for (TPanel* p : {pnl6, pnl7, pnl12, pnl13})
        p->hide();
}

void TfrmMain::buildBidDocumentPage() {
    QHBoxLayout* page = hbox(pnledit_TBWJ);
    pnl8 = designedPanel(pnledit_TBWJ, QStringLiteral("pnl8"));
    // The left column is fixed at 385 pixels; the review-item columns below add up to 100 + 180 +
    // 103 = 383.
    pnl8->setFixedWidth(385);
    QVBoxLayout* left = vbox(pnl8, 4);
    left->setSpacing(6);

    auto* importRow = new QHBoxLayout;
    scImage1 = new QLabel(pnl8);
    scImage1->setObjectName(QStringLiteral("scImage1"));
    scImage1->setPixmap(style()->standardIcon(QStyle::SP_ArrowUp).pixmap(20, 20));
    scLabel1 = new QLabel(pnl8);
    scLabel1->setObjectName(QStringLiteral("scLabel1"));
    // The link's target is "import", which is the string QLabel::linkActivated passes when the
    // link is clicked.
    scLabel1->setText(QStringLiteral("<a href=\"import\">导入投标文件</a>"));
    scLabel1->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    scLabel1->setCursor(Qt::PointingHandCursor);
    btn5 = designedButton(pnl8, QStringLiteral("btn5"), QStringLiteral("导入投标文件"));
    // btn5 and the two read-only edits are created but hidden, and none of them is added to a
    // layout.
    btn5->hide();
    edtTBFileName = new TscGPEdit(pnl8, QStringLiteral("edtTBFileName"));
    edtFilePath = new TscGPEdit(pnl8, QStringLiteral("edtFilePath"));
    for (TscGPEdit* e : {edtTBFileName, edtFilePath}) {
        e->setReadOnly(true);
        e->hide();
    }
    importRow->addWidget(scImage1);
    importRow->addWidget(scLabel1);
    importRow->addStretch(1);
    left->addLayout(importRow);

    auto* linkRow = new QHBoxLayout;
    btn8 = designedButton(pnl8, QStringLiteral("btn8"), QStringLiteral("关联"));
    btn7 = designedButton(pnl8, QStringLiteral("btn7"), QStringLiteral("取消关联"));
    btn6 = designedButton(pnl8, QStringLiteral("btn6"), QStringLiteral("跳转"));
    for (TscGPButton* b : {btn8, btn7, btn6}) {
        // The three link buttons are each fixed at 115 pixels, 345 together before spacing.
        b->setFixedWidth(115);
        linkRow->addWidget(b);
    }
    left->addLayout(linkRow);

    auto* gridPanel = designedPanel(pnl8, QStringLiteral("pnl9"));
    const QList<Column> sigColumns = {{QStringLiteral("type"), QStringLiteral("类型"), 100},
                                      {QStringLiteral("Element"), QStringLiteral("评审项"), 180},
                                      {QStringLiteral("Location"), QStringLiteral("页码"), 103}};
    MemTableEhTBSig = table(this, QStringLiteral("MemTableEhTBSig"), sigColumns);
    cxgrdbtblvwGrid1DBTableView1 =
        grid(gridPanel, QStringLiteral("cxGrid2"), QStringLiteral("cxgrdbtblvwGrid1DBTableView1"),
             MemTableEhTBSig, sigColumns, &cxGrid2);
    left->addWidget(gridPanel, 1);

    SPApplication2 = new TSPApplication(pnledit_TBWJ, QStringLiteral("SPApplication2"));
    page->addWidget(pnl8);
    // Viewer 2 takes all the width left beside the fixed left column.
    page->addWidget(SPApplication2, 1);
}

void TfrmMain::buildGeneratePage() {
    QVBoxLayout* page = vbox(pnledit_SCTBWJ);
    pnl15 = designedPanel(pnledit_SCTBWJ, QStringLiteral("pnl15"));
    pnl15->setFixedHeight(47);
    QHBoxLayout* strip = hbox(pnl15, 3, 8);
    btnyl = designedButton(pnl15, QStringLiteral("btnyl"), QStringLiteral("预览"));
    btnsc = designedButton(pnl15, QStringLiteral("btnsc"), QStringLiteral("生成"));
    strip->addWidget(btnyl);
    strip->addWidget(btnsc);
    strip->addStretch(1);

    // The preview panel and the message pane share the space under the strip. Both stretch, and
    // both start hidden; btnscClick and CheckTBWJQZ choose which one shows.
    pnlyulan = designedPanel(pnledit_SCTBWJ, QStringLiteral("pnlyulan"));
    SPApplication3 = new TSPApplication(pnlyulan, QStringLiteral("SPApplication3"));
    vbox(pnlyulan)->addWidget(SPApplication3);
    pnltishi = designedPanel(pnledit_SCTBWJ, QStringLiteral("pnltishi"));
    redtDB = new QTextEdit(pnltishi);
    redtDB->setObjectName(QStringLiteral("redtDB"));
    redtDB->setReadOnly(true);
    redtDB->setFont(designFont(16));
    // Both scroll bars always stand, as designed; lines still wrap at the pane's width.
    redtDB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    redtDB->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vbox(pnltishi)->addWidget(redtDB);
    pnlyulan->hide();
    pnltishi->hide();

    page->addWidget(pnl15);
    page->addWidget(pnlyulan, 1);
    page->addWidget(pnltishi, 1);
    page->addStretch(0);
}
