/*
 * Builds the new-project dialog by hand and drives its two steps. Choosing a tender package
 * (btn3Click) unpacks only its tender database into a temporary folder, copies the project's base
 * fields into the read-only edits, then disconnects and deletes that folder again. Saving
 * (btn1Click) checks the typed name and hands name and package to the data module's InitTBBase,
 * accepting the dialog only when that returns 0. sZBFile links the two steps: the preview sets it
 * and the save reads it. The global frmAddPrj points at the live dialog while it exists.
 */
#include "store/frmaddprj.h"
#include "platform/designfont.h"

#include "adapters/filefilter.h"
#include "adapters/filesteps.h"
#include "adapters/programfolder.h"
#include "adapters/withcause.h"
#include "adapters/ziparchive.h"
#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "store/datamodule.h"
#include "store/datareaderror.h"
#include "store/projectlookup.h"
#include "store/projectname.h"
#include "store/waitcursor.h"
#include "ui/designedwidgets.h"
#include "ui/uicolors.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>

// Cleared by the destructor only while it still points at that dialog, so destroying an older
// dialog does not wipe a newer one's pointer.
TfrmAddPrj* frmAddPrj = nullptr;

namespace {

// The tooltip of all five edits.
const QString kNameHint = QStringLiteral("不能包含特殊字符：/,\\,:,*,?,\",<,>,| ");
// Shown for a failed unpack, with its cause appended, and for a database read over its limit.
const QString kPackageDamaged = QStringLiteral("导入招标文件失败，请检查招标文件是否已经损坏");

QString tempFolder() {
    return ProgramFolder::file(QStringLiteral("TempZBFile"));
}

// Best effort, as any temporary folder: the next preview clears what is left before it unpacks.
void removeTempFolder() {
    QDir temp(tempFolder());
    if (temp.exists())
        temp.removeRecursively();
}

} // namespace

TfrmAddPrj::TfrmAddPrj(QWidget* owner) : TFormDialog(owner) {
    frmAddPrj = this;
    setObjectName(QStringLiteral("frmAddPrj"));
    setWindowTitle(QStringLiteral("新增项目"));
    // The window is 645 by 378; the button panel fills the bottom 58 pixels from y = 320, and pnl1
    // sits at its right end, 284 wide from x = 361.
    setFixedSize(645, 378);
    paintWhite(this);

    lbl2 = designedLabel(this, QStringLiteral("lbl2"), QStringLiteral("招标文件："));
    lbl2->setGeometry(30, 30, 80, 21);
    lbl1 = designedLabel(this, QStringLiteral("lbl1"), QStringLiteral("项目名称："));
    lbl1->setGeometry(30, 90, 80, 21);
    lbl3 = designedLabel(this, QStringLiteral("lbl3"), QStringLiteral("项目类型："));
    lbl3->setGeometry(30, 150, 80, 21);
    lbl4 = designedLabel(this, QStringLiteral("lbl4"), QStringLiteral("采购方式："));
    lbl4->setGeometry(30, 210, 80, 21);
    lbl5 = designedLabel(this, QStringLiteral("lbl5"), QStringLiteral("评标办法："));
    lbl5->setGeometry(28, 271, 80, 21);

    edtPrjLJ = designedEdit(this, QStringLiteral("edtPrjLJ"));
    edtPrjLJ->setGeometry(116, 27, 403, 40);
    // The package name and the three fields read from the package are disabled, so only the
    // project name can be typed; ReadZBFileInfo fills the rest.
    edtPrjLJ->setEnabled(false);
    edtprjname = designedEdit(this, QStringLiteral("edtprjname"));
    edtprjname->setGeometry(116, 87, 403, 40);
    edt1lprjlx = designedEdit(this, QStringLiteral("edt1lprjlx"));
    edt1lprjlx->setGeometry(116, 147, 403, 40);
    edt1lprjlx->setEnabled(false);
    edtcgfs = designedEdit(this, QStringLiteral("edtcgfs"));
    edtcgfs->setGeometry(114, 207, 405, 40);
    edtcgfs->setEnabled(false);
    edtpbbf = designedEdit(this, QStringLiteral("edtpbbf"));
    edtpbbf->setGeometry(114, 267, 405, 40);
    edtpbbf->setEnabled(false);
    for (TscGPEdit* edit : {edtPrjLJ, edtprjname, edt1lprjlx, edtcgfs, edtpbbf}) {
        edit->setToolTip(kNameHint);
        // The filter sends each edit's key presses through eventFilter.
        edit->installEventFilter(this);
    }

    btn3 = designedButton(this, QStringLiteral("btn3"), QStringLiteral("选择招标文件"), 0);
    btn3->move(523, 27);

    pnl7 = new TPanel(this, QStringLiteral("pnl7"));
    pnl7->setGeometry(0, 378 - 58, 645, 58);
    pnl1 = new TPanel(pnl7, QStringLiteral("pnl1"));
    pnl1->setGeometry(645 - 284, 0, 284, 58);
    btn1 = designedButton(pnl1, QStringLiteral("btn1"), QStringLiteral("保存"), 0);
    btn1->move(16, 9);
    btn2 = designedButton(pnl1, QStringLiteral("btn2"), QStringLiteral("关闭"), 1);
    btn2->move(146, 9);

    connect(btn3, &QAbstractButton::clicked, this, guarded(this, &TfrmAddPrj::btn3Click));
    connect(btn1, &QAbstractButton::clicked, this, guarded(this, &TfrmAddPrj::btn1Click));
    connect(btn2, &QAbstractButton::clicked, this, guarded(this, &TfrmAddPrj::btn2Click));
}

TfrmAddPrj::~TfrmAddPrj() {
    if (frmAddPrj == this)
        frmAddPrj = nullptr;
}

void TfrmAddPrj::FormShow() {
    SetComponentStyle(this);
    edtprjname->setFocus();
}

// edtprjnameKeyPress, for all five edits: a typed forbidden character is dropped. Pasted text is
// checked when saving.
bool TfrmAddPrj::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Only single-character text is checked; returning true swallows the key press so the
        // character never reaches the edit, and keys with empty text pass.
        if (typed.size() == 1 && kPrjNameForbiddenChars.contains(typed.at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmAddPrj::CheckPrjName(const QString& name) const {
    // The :: prefix reaches the free function of the same name, which this member hides.
    return ::CheckPrjName(name);
}

void TfrmAddPrj::btn3Click() {
    const QString file =
        Dialogs::instance().openFileName(this, QStringLiteral("选择招标文件"),
                                         anyCaseFilter(QStringLiteral("*.tFile"), QStringLiteral("tFile")));
    // A cancelled file dialog keeps the previous package and fields.
    if (!file.isEmpty()) {
        sZBFile = QFileInfo(file).absoluteFilePath();
        edtPrjLJ->setText(QFileInfo(file).fileName());
        // ReadZBFileInfo shows its own message before most of its -1 returns, so this one follows
        // it.
        if (ReadZBFileInfo() == -1)
            showInfo(this, QStringLiteral("打开招标文件失败"));
    }
    edtprjname->setFocus();
}

int TfrmAddPrj::ReadZBFileInfo() {
    const QString temp = tempFolder();
    bool unpacked = false;
    QString cause;
    // A preview that was killed leaves its folder: its database is another package's.
    if (!FileSteps::removeTree(temp)) {
        showInfo(this, withCause(kPackageDamaged, QStringLiteral("无法删除文件夹：") + temp), QString());
        return -1;
    }
    {
        WaitCursor wait;
        // The preview writes only the tender database; every member is still read and checked, so
        // the preview refuses what the creation refuses.
        unpacked = ZipArchive::extract(
            sZBFile, temp, &cause,
            [](const QString& member) { return member == QStringLiteral("Data/SSZBPack.db"); },
            ZipArchive::Unselected::Checked);
    }
    // A failed unpack is reported but does not stop the preview: the connection is still tried,
    // and -1 is returned at the end.
    if (!unpacked)
        showInfo(this, withCause(kPackageDamaged, cause), QString());

    QString msg;
    if (DM->ConnectZBTempDB(msg) != 0) {
        // A nonzero connect result removes the temporary folder and returns -1 after showing the
        // data module's message.
        removeTempFolder();
        showInfo(this, msg, QString());
        return -1;
    }
    try {
        DM->qry4.open(QStringLiteral("select * from tPrjBaseInfo"));
        // Only the first row is read; with no row the four edits keep what they held, a previous
        // package's fields included.
        if (!DM->qry4.eof()) {
            edtprjname->setText(DM->qry4.asText(QStringLiteral("PrjName")));
            edt1lprjlx->setText(DM->qry4.asText(QStringLiteral("PrjType")));
            edtcgfs->setText(DM->qry4.asText(QStringLiteral("PrjWay")));
            edtpbbf->setText(DM->qry4.asText(QStringLiteral("PBBF")));
        }
    } catch (const DataReadError& e) {
        // Each exit disconnects first and then removes the folder; an OverLimit read is reported
        // as a damaged package, and other read errors get a message naming the package shown in
        // edtPrjLJ.
        DM->DisConnectZBTempDB();
        removeTempFolder();
        throw AppError(e.cause() == DataReadError::Cause::OverLimit ? kPackageDamaged
                                                                    : e.messageFor(edtPrjLJ->text()));
    } catch (...) {
        // Any other exception is rethrown unchanged after the same clean-up.
        DM->DisConnectZBTempDB();
        removeTempFolder();
        throw;
    }
    DM->DisConnectZBTempDB();
    removeTempFolder();
    // 0 only when both the unpack and the read succeeded.
    return unpacked ? 0 : -1;
}

// Focus returns to the field that needs correcting: the name edit, or the package button when no
// package is chosen.
void TfrmAddPrj::refuse(const QString& text, bool focusName) {
    showInfo(this, text, QString());
    if (focusName)
        edtprjname->setFocus();
    else
        btn3->setFocus();
}

void TfrmAddPrj::btn1Click() {
    const QString name = edtprjname->text().trimmed();
    if (name.isEmpty())
        return refuse(QStringLiteral("请输入项目名称"), true);
    if (edtPrjLJ->text().isEmpty())
        return refuse(QStringLiteral("请先选择招标文件"), false);
    // The uniqueness check comes before the validity check, and a lookup that failed refuses too,
    // rather than risk a duplicate.
    const LookupResult<QString> existing = lookUpProject(name);
    if (existing.result == Lookup::Found)
        return refuse(QStringLiteral("项目名称已经存在，请重新输入项目名称"), true);
    if (existing.result == Lookup::Failed) // an unread name may be taken: nothing is created
        return refuse(existing.failure, true);
    if (!isValidProjectName(name))
        return refuse(projectNameRefusal(name), true);

    QString msg;
    int result = -1;
    {
        // The block ends the wait cursor before any message is shown.
        WaitCursor wait;
        result = DM->InitTBBase(name, sZBFile, msg); // a failure keeps the project that was open
    }
    if (result != 0) {
        // An empty msg leaves the dialog open without a message.
        if (!msg.isEmpty()) {
            showInfo(this, msg, QString());
            edtprjname->setFocus();
        }
        return;
    }
    accept();
}

void TfrmAddPrj::btn2Click() {
    // Runs only when the name edit holds text; the preview has already disconnected and removed
    // its folder on each of its exits.
    if (!edtprjname->text().trimmed().isEmpty()) {
        DM->DisConnectZBTempDB();
        removeTempFolder();
    }
    reject();
}
