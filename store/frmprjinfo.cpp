/*
 * Lists the projects stored in tPrjBaseInfo, newest row first, in a grid that shows the in-memory
 * table MemTableEh1 through the sort proxy m_sorted. Each row action maps the view's current index
 * back through m_sorted to a row of MemTableEh1 before reading its fields. Opening a project sets
 * sCurPrjName, sCurTypeIndex and bPrjChanged, and opening or creating one closes the dialog with
 * Accepted. Delete, export and import act through other modules, and delete and import reload the
 * list on success. Column widths are recomputed from the design widths whenever the grid's
 * viewport is resized.
 */
#include "store/frmprjinfo.h"
#include "platform/designfont.h"

#include "adapters/filefilter.h"
#include "adapters/memtable.h"
#include "platform/application.h"
#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "store/datamodule.h"
#include "store/frmaddprj.h"
#include "store/projectdelete.h"
#include "store/projectexport.h"
#include "store/projectimport.h"
#include "store/waitcursor.h"
#include "ui/designedwidgets.h"
#include "ui/uicolors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QVBoxLayout>

// Cleared by the destructor only while it still points at that dialog.
TfrmPrjInfo* frmPrjInfo = nullptr;

namespace {

// rowid desc puts the most recently inserted project first; the search query keeps that order with
// one bound LIKE pattern.
const QString kListSql = QStringLiteral("select * from tPrjBaseInfo order by rowid desc");
const QString kSearchSql =
    QStringLiteral("select * from tPrjBaseInfo where PrjName like ? order by rowid desc");

} // namespace

TfrmPrjInfo::TfrmPrjInfo(QWidget* owner) : QDialog(owner) {
    frmPrjInfo = this;
    setObjectName(QStringLiteral("frmPrjInfo"));
    setWindowTitle(QStringLiteral("项目信息"));
    setFixedSize(994, 621); // a dialog border: the window is not resized

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Search band.
    pnlFind = designedPanel(this, QStringLiteral("pnlFind"));
    pnlFind->setFixedHeight(100);
    lblFind = new QLabel(QStringLiteral("项目名称："), pnlFind);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    lblFind->setFont(designFont(16));
    lblFind->setGeometry(30, 40, 90, 21);
    edtFind = new TscGPEdit(pnlFind, QStringLiteral("edtFind"));
    edtFind->setFont(designFont(16));
    edtFind->setGeometry(120, 30, 549, 40);
    edtFind->setToolTip(QStringLiteral("不能包含特殊字符：/,\\,:,*,?,\",<,>,| "));
    btn1 = designedButton(pnlFind, QStringLiteral("btn1"), QStringLiteral("查询"), 0);
    btn1->move(690, 30);
    layout->addWidget(pnlFind);

    // Grid band.
    pnlGrid = designedPanel(this, QStringLiteral("pnlGrid"));
    auto* gridLayout = new QHBoxLayout(pnlGrid);
    gridLayout->setContentsMargins(30, 0, 30, 0);
    cxGrid1 = new TcxGrid(pnlGrid, QStringLiteral("cxGrid1"));
    cxGrid1->setFont(designFont(16));
    cxgrdbtblvwGrid1DBTableView1 =
        new TcxGridDBTableView(cxGrid1, QStringLiteral("cxgrdbtblvwGrid1DBTableView1"));
    cxGrid1->setView(cxgrdbtblvwGrid1DBTableView1);
    gridLayout->addWidget(cxGrid1);
    layout->addWidget(pnlGrid, 1);

    // Each field gives a column name, a header caption and a design width; fitColumns sizes
    // sections by position among the positive widths, so the zero-width TypeIndex must stay last.
    MemTableEh1 = new TMemTableEh(this, QStringLiteral("MemTableEh1"),
                                  {{QStringLiteral("PrjName"), QStringLiteral("项目名称"), 300},
                                   {QStringLiteral("PrjType"), QStringLiteral("项目类型"), 150},
                                   {QStringLiteral("PrjWay"), QStringLiteral("采购方式"), 150},
                                   {QStringLiteral("PBBF"), QStringLiteral("评标办法"), 150},
                                   {QStringLiteral("CreateTime"), QStringLiteral("创建时间"), 164},
                                   {QStringLiteral("TypeIndex"), QString(), 0}});
    // Once a sort is applied, view rows differ from table rows; currentRecord and
    // selectFirstRecord map between them.
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(MemTableEh1);
    auto* view = cxgrdbtblvwGrid1DBTableView1;
    view->Tag = 0;
    view->setModel(m_sorted);
    view->setColumnHidden(MemTableEh1->fieldIndex(QStringLiteral("TypeIndex")), true);
    view->setWordWrap(true);
    QHeaderView* header = view->horizontalHeader();
    header->setFont(designFont(16, true));
    header->setFixedHeight(50);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setMinimumSectionSize(150);
    // Viewport resize events reach eventFilter, which refits the columns.
    view->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionClicked, this, guarded(this, &TfrmPrjInfo::sortByColumn));
    connect(header, &QHeaderView::sectionResized, this, guarded(this, &TfrmPrjInfo::keepMinimumWidth));
    connect(view, &QAbstractItemView::doubleClicked, this,
            guarded(this, &TfrmPrjInfo::cxgrdbtblvwGrid1DBTableView1DblClick));

    // Button band.
    pnlButtons = designedPanel(this, QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(76);
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(30, 18, 30, 18);
    buttons->setSpacing(16);
    btnDR = designedButton(pnlButtons, QStringLiteral("btnDR"), QStringLiteral("导入"), 0);
    btnDC = designedButton(pnlButtons, QStringLiteral("btnDC"), QStringLiteral("导出"), 0);
    btnAdd = designedButton(pnlButtons, QStringLiteral("btnAdd"), QStringLiteral("新增"), 0);
    btnDel = designedButton(pnlButtons, QStringLiteral("btnDel"), QStringLiteral("删除"), 2);
    btnOpen = designedButton(pnlButtons, QStringLiteral("btnOpen"), QStringLiteral("打开"), 0);
    btnClose = designedButton(pnlButtons, QStringLiteral("btnClose"), QStringLiteral("关闭"), 1);
    buttons->addWidget(btnDR);
    buttons->addWidget(btnDC);
    buttons->addStretch(1);
    for (TscGPButton* b : {btnAdd, btnDel, btnOpen, btnClose})
        buttons->addWidget(b);
    layout->addWidget(pnlButtons);

    connect(btn1, &QAbstractButton::clicked, this, guarded(this, &TfrmPrjInfo::btn1Click));
    connect(btnAdd, &QAbstractButton::clicked, this, guarded(this, &TfrmPrjInfo::btnAddClick));
    connect(btnOpen, &QAbstractButton::clicked, this, guarded(this, &TfrmPrjInfo::btnOpenClick));
    connect(btnDel, &QAbstractButton::clicked, this, guarded(this, &TfrmPrjInfo::btnDelClick));
    connect(btnClose, &QAbstractButton::clicked, this, guarded(this, &TfrmPrjInfo::btnCloseClick));
    connect(btnDC, &QAbstractButton::clicked, this, guarded(this, &TfrmPrjInfo::btnDCClick));
    connect(btnDR, &QAbstractButton::clicked, this, guarded(this, &TfrmPrjInfo::btnDRClick));
}

TfrmPrjInfo::~TfrmPrjInfo() {
    if (frmPrjInfo == this)
        frmPrjInfo = nullptr;
}

void TfrmPrjInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show the program asks for runs the showing code; one sent by the window system does
    // not.
    if (event->spontaneous())
        return;
    if (!Application::terminateRequested()) {
        FormShow();
        return;
    }
    // After a failed start-up the list still runs its showing code, then closes as cancelled once its
    // modal loop runs. Its list query then finds no database: the data module's messages have said
    // why the program ends, so that failure is not reported again. The close is queued after that code.
    try {
        FormShow();
    } catch (const std::exception&) {
    }
    QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
}

void TfrmPrjInfo::FormShow() {
    SetComponentStyle(this);
    // The list fits its columns itself (fitColumns): their design widths are minimums, not shares.
    cxgrdbtblvwGrid1DBTableView1->setColumnAutoWidth(false);
    LoadPrjList();
    fitColumns();
    focusGrid();
}

bool TfrmPrjInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cxgrdbtblvwGrid1DBTableView1->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QDialog::eventFilter(watched, event);
}

void TfrmPrjInfo::fitColumns() {
    QList<int> widths;
    for (const TMemTableEh::Field& field : MemTableEh1->fields())
        if (field.width > 0)
            widths.append(field.width);
    int minimum = 0;
    for (int width : widths)
        minimum += width;
    const int available = cxgrdbtblvwGrid1DBTableView1->viewport()->width();
    QHeaderView* header = cxgrdbtblvwGrid1DBTableView1->horizontalHeader();
    int used = 0;
    for (int i = 0; i < widths.size(); ++i) {
        int width = widths[i];
        // Example: design widths 300, 150, 150, 150 and 164 sum to 914; with a viewport 1000 wide
        // the first four get 328, 164, 164 and 164 by integer division, and the last gets 1000 -
        // 820 = 180, so rounding leftovers go to the last column. When the viewport is 914 or
        // narrower, each column keeps its design width.
        if (available > minimum)
            width = i + 1 < widths.size() ? widths[i] * available / minimum : available - used;
        header->resizeSection(i, width);
        used += width;
    }
}

// Each column's design width is also its minimum: a drag below it is undone.
void TfrmPrjInfo::keepMinimumWidth(int column, int, int newSize) {
    const int minimum = MemTableEh1->fields().value(column).width;
    if (newSize < minimum)
        cxgrdbtblvwGrid1DBTableView1->horizontalHeader()->resizeSection(column, minimum);
}

void TfrmPrjInfo::focusGrid() {
    cxgrdbtblvwGrid1DBTableView1->setFocus();
}

void TfrmPrjInfo::loadRows(const QString& sql, const QString& pattern) {
    // isNull rather than isEmpty: only the null pattern from LoadPrjList binds nothing, while an
    // empty but non-null pattern would still be bound.
    const SqlParams params = pattern.isNull() ? SqlParams{} : SqlParams{pattern};
    // The rows shown before go first: a list whose read fails is empty, never the list before a
    // delete or a search. A failed list query is opened once more, so its error reaches the error
    // report.
    MemTableEh1->loadRows({});
    if (!DM->RunSQL(sql, params))
        DM->qryrun.open(sql, params);
    copyRows(DM->qryrun, *MemTableEh1);
    selectFirstRecord();
}

void TfrmPrjInfo::LoadPrjList() {
    loadRows(kListSql, QString());
}

void TfrmPrjInfo::selectFirstRecord() {
    auto* view = cxgrdbtblvwGrid1DBTableView1;
    if (MemTableEh1->RecordCount() == 0)
        return;
    // Row 0 of the table is the newest project; mapping it through the proxy keeps that project
    // current even under an active sort.
    const QModelIndex first = m_sorted->mapFromSource(MemTableEh1->index(0, 0));
    view->setCurrentIndex(first);
    view->selectRow(first.row());
}

int TfrmPrjInfo::currentRecord() const {
    const QModelIndex current = cxgrdbtblvwGrid1DBTableView1->currentIndex();
    if (!current.isValid())
        return -1;
    // The proxy row is mapped back so callers index MemTableEh1 directly.
    return m_sorted->mapToSource(current).row();
}

void TfrmPrjInfo::sortByColumn(int column) {
    QHeaderView* header = cxgrdbtblvwGrid1DBTableView1->horizontalHeader();
    const int sorted = m_sorted->sortColumn();
    if (MemTableEh1->fields().value(column).name == QStringLiteral("PrjName")) {
        // The project name cannot be sorted; the header keeps showing the sort in force.
        header->setSortIndicatorShown(sorted >= 0);
        if (sorted >= 0)
            header->setSortIndicator(sorted, m_sorted->sortOrder());
        return;
    }
    // Clicking the sorted column while it is ascending flips it to descending; any other click
    // sorts ascending, so three clicks on PrjType give ascending, descending, ascending.
    const Qt::SortOrder order = sorted == column && m_sorted->sortOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    m_sorted->sort(column, order);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order);
}

void TfrmPrjInfo::btn1Click() {
    const QString typed = edtFind->text();
    // A blank or all-space search reloads the full list; otherwise the untrimmed text is wrapped
    // in % for a contains match, and % or _ typed by the user keep their LIKE meaning.
    if (typed.trimmed().isEmpty())
        LoadPrjList();
    else
        loadRows(kSearchSql, QStringLiteral("%") + typed + QStringLiteral("%"));
    edtFind->setFocus();
}

void TfrmPrjInfo::btnOpenClick() {
    const int row = currentRecord();
    if (row < 0)
        return;
    // Reset on each open and set only when the chosen name differs from the open project, so
    // reopening the current project reports no change.
    bPrjChanged = false;
    const QString name = MemTableEh1->text(row, QStringLiteral("PrjName"));
    if (name != sCurPrjName) {
        sCurPrjName = name;
        // TypeIndex is read from the hidden column.
        sCurTypeIndex = MemTableEh1->text(row, QStringLiteral("TypeIndex"));
        bPrjChanged = true;
    }
    done(QDialog::Accepted);
}

void TfrmPrjInfo::cxgrdbtblvwGrid1DBTableView1DblClick() {
    btnOpenClick();
}

void TfrmPrjInfo::btnAddClick() {
    bool created = false;
    {
        // The add dialog lives in its own block, so it is destroyed before this dialog closes.
        TfrmAddPrj window(this);
        created = window.exec() == QDialog::Accepted;
    }
    if (created) {
        // A creation leaves the new project open, so the change is reported and the list closes at
        // once.
        bPrjChanged = true;
        done(QDialog::Accepted);
        return;
    }
    focusGrid();
}

void TfrmPrjInfo::btnDelClick() {
    const int row = currentRecord();
    // An empty name covers both no current row and a row whose name is blank.
    const QString name = row < 0 ? QString() : MemTableEh1->text(row, QStringLiteral("PrjName"));
    if (name.isEmpty())
        return;
    // The open project cannot be deleted.
    if (name == sCurPrjName) {
        showInfo(this, QStringLiteral("该项目已被打开，不允许删除"), QString());
        focusGrid();
        return;
    }
    if (!confirmOkCancel(this, QStringLiteral("确定要删除[") + name + QStringLiteral("]的项目吗？"),
                         MsgResult::Cancel, QString())) {
        focusGrid();
        return;
    }
    int result = -1;
    {
        WaitCursor wait;
        result = DeletePrj(name);
    }
    // The list reloads only after a successful delete; after a failure the rows stay as shown.
    if (result == 0) {
        showInfo(this, QStringLiteral("项目删除成功"), QString());
        LoadPrjList();
    } else {
        showInfo(this, QStringLiteral("项目删除失败"), QString());
    }
    focusGrid();
}

void TfrmPrjInfo::btnCloseClick() {
    done(QDialog::Rejected);
}

int TfrmPrjInfo::ExportPrj(const QString& sPrjName, QString& sMsg) {
    // sMsg is cleared first so no earlier message carries over; -2 marks a cancelled file dialog,
    // and other results come from exportProjectFile.
    sMsg.clear();
    const QString file = Dialogs::instance().saveFileName(this, QStringLiteral("导出投标项目"),
                                                          QStringLiteral("bFile (*.bxFile)"),
                                                          sPrjName + QStringLiteral(".bxFile"));
    if (file.isEmpty())
        return -2;
    // The wait cursor holds for the rest of the call, after the file dialog has closed.
    WaitCursor wait;
    return exportProjectFile(sPrjName, file, sMsg);
}

void TfrmPrjInfo::btnDCClick() {
    const int row = currentRecord();
    if (MemTableEh1->RecordCount() == 0 || row < 0)
        return;
    const QString name = MemTableEh1->text(row, QStringLiteral("PrjName"));
    if (name == sCurPrjName) {
        showInfo(this, QStringLiteral("该项目已经被打开不允许导出"));
        focusGrid();
        return;
    }
    QString msg;
    const int result = ExportPrj(name, msg);
    // Only 0 and -1 are reported; -2 and any other value show nothing.
    if (result == 0)
        showInfo(this, QStringLiteral("导出投标项目成功"));
    else if (result == -1)
        showInfo(this,
                 msg.isEmpty() ? QStringLiteral("导出投标项目失败")
                               : QStringLiteral("导出投标项目失败[") + msg + QStringLiteral("]"),
                 QStringLiteral("提示"));
    focusGrid();
}

void TfrmPrjInfo::btnDRClick() {
    const QString file =
        Dialogs::instance().openFileName(this, QStringLiteral("导入投标项目"),
                                         anyCaseFilter(QStringLiteral("*.bxfile"), QStringLiteral("bxfile")));
    if (file.isEmpty())
        return;
    // The list reloads only when importProjectFile returns true.
    if (importProjectFile(this, file))
        LoadPrjList();
    focusGrid();
}
