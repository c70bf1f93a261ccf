#include "workspace/frmmain.h"

#include "adapters/apperror.h"
#include "adapters/memtable.h"
#include "adapters/programfolder.h"
#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/shellopen.h"
#include "platform/tcolor.h"
#include "store/datamodule.h"
#include "store/frmprjinfo.h"
#include "store/frmsoftset.h"
#include "store/settings.h"
#include "ui/uicolors.h"
#include "workspace/checkthread.h"
#include "workspace/templateforms.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QTextEdit>
#include <QToolButton>

TfrmMain* frmMain = nullptr;

namespace {
const QStringList kSectionNames = {QStringLiteral("scbtnXMXX"),   QStringLiteral("scbtnZBWJ"),
                                   QStringLiteral("scbtnZBWJFJ"), QStringLiteral("scbtnTBWJ"),
                                   QStringLiteral("scbtnTBWJFJ"), QStringLiteral("scbtnKBYLB"),
                                   QStringLiteral("scbtnSCTBWJ")};

// Runs one step of a project load; the first failure is kept for the caller to say.
void keepFirstFailure(const std::function<void()>& step, std::exception_ptr& failure) {
    try {
        step();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
}
} // namespace

TfrmMain::TfrmMain(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("frmMain"));
    {
        const std::lock_guard<std::mutex> guard(mainWindowLock());
        if (!frmMain)
            frmMain = this;
    }
    buildLayout();
    FormCreate();
}

TfrmMain::~TfrmMain() {
    FormDestroy();
    const std::lock_guard<std::mutex> guard(mainWindowLock());
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::FormCreate() {
    setWindowTitle(rFileSetInfo.MainName);
    TZIndex = -1;
    sTZTJ.clear();
    YMList.clear();
    InitGridText();
    for (TscGPButton* b : m_sectionButtons)
        connect(b, &TscGPButton::clicked, this, guarded([this, b] { ToolBtnClick(b); }));

    connect(btn18, &QToolButton::clicked, this, guarded(this, &TfrmMain::btn18Click));
    connect(btnbz, &QToolButton::clicked, this, guarded(this, &TfrmMain::btnbzClick));
    connect(btn12, &QToolButton::clicked, this, guarded(this, &TfrmMain::btn12Click));
    connect(btnabt, &QToolButton::clicked, this, guarded(this, &TfrmMain::btnabtClick));
    connect(btn14, &TscGPButton::clicked, this, guarded(this, &TfrmMain::btn14Click));

    connect(btn3, &TscGPButton::clicked, this, guarded(this, &TfrmMain::btn3Click));
    connect(btn4, &TscGPButton::clicked, this, guarded(this, &TfrmMain::btn4Click));
    connect(cxgrdbtblvw1, &QAbstractItemView::doubleClicked, this,
            guarded(this, &TfrmMain::cxgrdbtblvw1CellDblClick));
    connect(btn1, &TscGPButton::clicked, this, guarded(this, &TfrmMain::btn1Click));
    connect(btn10, &TscGPButton::clicked, this, guarded(this, &TfrmMain::btn10Click));
    connect(btn11, &TscGPButton::clicked, this, guarded(this, &TfrmMain::btn11Click));
    connect(cxgrdbtblvwGrid4DBTableView1, &QAbstractItemView::doubleClicked, this,
            guarded(this, &TfrmMain::cxgrdbtblvwGrid4DBTableView1CellDblClick));

    connect(scLabel1, &QLabel::linkActivated, this, guarded(this, &TfrmMain::btn5Click));
    connect(btn5, &TscGPButton::clicked, this, guarded(this, &TfrmMain::btn5Click));
    connect(btn6, &TscGPButton::clicked, this, guarded(this, &TfrmMain::btn6Click));
    connect(btn7, &TscGPButton::clicked, this, guarded(this, &TfrmMain::btn7Click));
    connect(btn8, &TscGPButton::clicked, this, guarded(this, &TfrmMain::btn8Click));
    connect(cxgrdbtblvwGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
            guarded(this, &TfrmMain::cxgrdbtblvwGrid1DBTableView1DblClick));

    connect(btnyl, &TscGPButton::clicked, this, guarded(this, &TfrmMain::btnylClick));
    connect(btnsc, &TscGPButton::clicked, this, guarded(this, &TfrmMain::btnscClick));
    connectViewers();
}

void TfrmMain::FormShow() {
    iCheck = true;
    scbtnXMXX->setFocus();
    lblPrjName->setText(sCurPrjName);
    CheckThread::launch();
    // A project whose forms fail still gets a styled window on section 1 before the error is said.
    std::exception_ptr failure;
    if (bPrjChanged) {
        try {
            LoadPrjData(true);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    SetComponentStyle(this);
    ToolBtnClick(scbtnXMXX);
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmMain::FormCloseQuery(bool& CanClose) {
    CanClose = false;
    if (Dialogs::instance().message(this, QStringLiteral("确定要退出系统吗？"), QStringLiteral("提示"),
                                    MsgIcon::Information, MsgButtons::OkCancel,
                                    MsgResult::Cancel) != MsgResult::Ok)
        return;
    try {
        SaveKBYLB();
    } catch (const AppError&) {
        // A database that refuses the values must not keep the bidder from leaving: they leave
        // knowingly, without the typed values.
        if (Dialogs::instance().message(
                this, QStringLiteral("开标一览表保存失败，录入的内容将不会保存，确认要退出吗？"),
                QStringLiteral("提示"), MsgIcon::Information, MsgButtons::OkCancel,
                MsgResult::Cancel) != MsgResult::Ok)
            return;
    }
    SaveTBWJ();
    CanClose = true;
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Stays open unless the question was confirmed and the saves went through, or the bidder chose
    // to leave without the bid-opening values that could not be stored. A save that fails otherwise
    // raises, and its message is shown while the window keeps the bidder's work.
    event->ignore();
    bool canClose = false;
    FormCloseQuery(canClose);
    if (!canClose)
        return;
    FormClose();
    event->accept();
}

void TfrmMain::FormClose() {
    // The window is freed once closed (WA_DeleteOnClose, set by the program start); that ends the program.
}

void TfrmMain::FormDestroy() {
    YMList.clear();
}

bool TfrmMain::event(QEvent* event) {
    if (event->type() == CheckSigEvent::kType) {
        CheckSig(*static_cast<CheckSigEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void TfrmMain::CheckSig(const CheckSigEvent& Message) {
    if (Message.WParam != kCheckSigFailed)
        return;
    iCheck = false;
    showInfo(this, QStringLiteral("检测到尚未安装电子签章，请先安装电子签章"));
}

bool TfrmMain::viewerInstalled() {
    if (iCheck)
        return true;
    showInfo(
        this,
        QStringLiteral(
            "检测到尚未安装电子签章，请先安装电子签章,如果已经安装电子签章，请重新启动投标文件制作工具"));
    return false;
}

void TfrmMain::ToolBtnClick(QObject* Sender) {
    const int n = Sender ? int(kSectionNames.indexOf(Sender->objectName())) + 1 : 0;
    if (n == 0)
        return;
    ShowEditPanel(n);
    SetToolBtnColor(n);
    if (n == 2) {
        LoadZBWJ();
    } else if (n == 4) {
        // The reload closes viewer 2: seals placed there since the last save are stored first.
        SaveTBWJ();
        LoadTBWJ();
    } else if (n == 7)
        redtDB->clear();
    SaveTBWJ();
    SaveKBYLB();
    if (n == 3)
        cxGrid1->setFocus();
    else if (n == 5)
        cxGrid4->setFocus();
}

void TfrmMain::ShowEditPanel(int n) {
    // The shown page stays shown: hiding and showing it again would hide and show every row of a
    // template form.
    TPanel* shown = n >= 1 && n <= m_pages.size() ? m_pages.at(n - 1) : nullptr;
    for (TPanel* page : m_pages) {
        if (page != shown)
            page->hide();
    }
    if (shown)
        shown->show();
}

void TfrmMain::SetToolBtnColor(int n) {
    for (TscGPButton* b : m_sectionButtons) {
        b->Options.NormalColor = TColor::clNone;
        b->Options.FontNormalColor = TColor::clBtnText;
        b->Options.FontFocusedColor = TColor::clBtnText;
        b->update();
    }
    if (n >= 1 && n <= m_sectionButtons.size()) {
        TscGPButton* b = m_sectionButtons.at(n - 1);
        b->Options.NormalColor = TColor::accent;
        b->Options.FontNormalColor = TColor::clWhite;
        b->Options.FontFocusedColor = TColor::clWhite;
    }
}

int TfrmMain::shownSection() const {
    for (int i = 0; i < m_pages.size(); ++i) {
        if (!m_pages.at(i)->isHidden())
            return i + 1;
    }
    return 0;
}

void TfrmMain::LoadPrjData(bool ascending) {
    ShowFilePanels();
    // Both forms go before either is built: no field of the project shown before may stay to be
    // saved into this one, nor keep a name that this project's forms use.
    m_bidOpeningLoaded = false;
    scrlbx1->hide();
    scrlbxkbyl->hide();
    ClearScrollBox(scrlbx1);
    ClearScrollBox(scrlbxkbyl);
    std::exception_ptr failure;
    buildForm(
        scrlbx1, [&] { return CreateXMXXControls(this, ascending, scrlbx1) && LoadZBSourceInfo(); },
        QStringLiteral("项目信息读取失败，请重新启动投标文件制作工具"), failure);
    m_bidOpeningLoaded = buildForm(
        scrlbxkbyl, [&] { return CreateKBYLBControls(this, scrlbxkbyl) && LoadKBYLB(); },
        QStringLiteral("开标一览表读取失败，请重新启动投标文件制作工具"), failure);
    // The rest of the window shows the new project also when a form or a list failed; a list whose
    // read failed stays empty.
    keepFirstFailure([this] { LoadTBFJList(); }, failure);
    keepFirstFailure([this] { LoadZBFJList(); }, failure);
    ToolBtnClick(scbtnXMXX);
    redtDB->clear();
    if (failure)
        std::rethrow_exception(failure);
}

// Builds one form and loads its values. A form that could not be built or read in full is taken
// away again, and the first such failure is kept for the caller to say.
bool TfrmMain::buildForm(TcxScrollBox* box, const std::function<bool()>& buildAndLoad,
                         const QString& unreadable, std::exception_ptr& failure) {
    bool built = false;
    try {
        built = buildAndLoad();
        if (!built && !failure)
            failure = std::make_exception_ptr(AppError(unreadable));
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (!built)
        ClearScrollBox(box);
    box->show();
    return built;
}

void TfrmMain::ShowFilePanels() {
    for (TPanel* p : {pnl6, pnl7, pnl12, pnl13})
        p->show();
}

void TfrmMain::InitGridText() {
    cxgrdbtblvw1->noDataText.clear();
    cxgrdbtblvwGrid4DBTableView1->noDataText.clear();
}

void TfrmMain::btn18Click() {
    // The typed bid-opening values are stored while their project is still the open one: the list
    // may open another project, whose forms then replace these fields.
    SaveKBYLB();
    // The project list may delete or replace the files the viewers show: they let go of them first.
    releaseViewers();
    {
        TfrmPrjInfo list(this);
        if (list.exec() == QDialog::Accepted) {
            lblPrjName->setText(sCurPrjName);
            if (bPrjChanged)
                LoadPrjData(true);
        }
    }
    reloadShownDocument();
    pnl5->setFocus();
}

void TfrmMain::btnbzClick() {
    {
        TfrmSoftSet settings(this);
        settings.exec();
    }
    pnl5->setFocus();
}

void TfrmMain::btn12Click() {
    for (const QString& name : {QStringLiteral("help/help.pdf"), QStringLiteral("help/help.docx"),
                                QStringLiteral("help/help.doc")}) {
        const QString path = ProgramFolder::file(name);
        if (QFileInfo(path).isFile()) {
            Shell::openDocument(path);
            break;
        }
    }
    pnl5->setFocus();
}

void TfrmMain::btnabtClick() {
    close();
}

bool TfrmMain::LoadZBSourceInfo() {
    return ::LoadZBSourceInfo(this);
}

bool TfrmMain::LoadKBYLB() {
    return ::LoadKBYLB(this);
}

void TfrmMain::SaveKBYLB() {
    // A form that failed to build or load holds nothing of the open project: it is not stored.
    if (!m_bidOpeningLoaded)
        return;
    // Raised, so that whatever needed the values stored (a switch, the exit, "生成", the project
    // list) stops with the message while the typed values stay in the form.
    if (!::SaveKBYLB(this))
        throw AppError(QStringLiteral("开标一览表保存失败，请稍后重试"));
}

void TfrmMain::btn14Click() {
    SavePrjSourceInfoAndReport(this);
}

void TfrmMain::ComboBox1Select(QObject* Sender) {
    if (auto* combo = qobject_cast<QComboBox*>(Sender))
        ::ComboBox1Select(this, combo);
}

bool TfrmMain::EditOnKeyPress(QKeyEvent* Key) {
    return ::EditOnKeyPress(Key);
}
