/*
 * Builds the add-file dialog in code at fixed geometry, with a source path, a target file name, a
 * note memo and a hidden file-type choice. btn3Click fills the path and suggests the source's own
 * file name. btn2Click accepts only when the path names an existing file and the name passes
 * BidFiles::checkAttachmentName and nameTaken. No file or row is written here. frmAddFile points
 * at the living instance.
 */
#include "workspace/frmaddfile.h"
#include "platform/designfont.h"

#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "store/datamodule.h"
#include "ui/designedwidgets.h"
#include "ui/uicolors.h"
#include "workspace/bidfiles.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

// The constructor sets this pointer. The destructor clears it only while it still points at the
// dialog being destroyed, so a newer dialog's pointer survives an older one's destruction.
TfrmAddFile* frmAddFile = nullptr;

namespace {

// A name that another file of the bid folder already has, or the bid document's fixed name:
// storing under it would overwrite that file, and deleting the row later would remove it.
bool nameTaken(const QString& name) {
    // Compared without case, as is the folder listing below, so a name that differs only in letter
    // case counts as taken.
    if (name.compare(BidFiles::bidDocumentName(), Qt::CaseInsensitive) == 0)
        return true;
    const QDir folder(BidFiles::folderPath(sCurPrjName));
    // Hidden and system files are listed too. Folders are not listed, so a subfolder's name is not
    // refused here.
    const QStringList present = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& file : present) {
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Maps each check result to its message. None gives an empty text, which btn2Click reads as a name
// that passed.
QString nameRefusal(BidFiles::NameProblem problem) {
    switch (problem) {
    case BidFiles::NameProblem::Empty:
        return QStringLiteral("请输入文件名");
    case BidFiles::NameProblem::ForbiddenCharacter:
        return QStringLiteral("文件名不能包含[/,\\,:,*,?,\",<,>,|]特殊字符，请重新输入文件名");
    case BidFiles::NameProblem::NotAFileName:
        return QStringLiteral("文件名不能包含路径，请重新输入");
    case BidFiles::NameProblem::TooLong:
        return QStringLiteral("文件名过长，请重新输入文件名");
    case BidFiles::NameProblem::ProgramPart:
        return QStringLiteral("文件名不能以“.velmorant-”开头，请重新输入文件名");
    case BidFiles::NameProblem::None:
        break;
    }
    return {};
}

} // namespace

TfrmAddFile::TfrmAddFile(QWidget* owner) : TFormDialog(owner) {
    frmAddFile = this;
    setObjectName(QStringLiteral("frmAddFile"));
    setWindowTitle(QStringLiteral("新增文件"));
    setFixedSize(625, 438);
    paintWhite(this);

    lbl6 = designedLabel(this, QStringLiteral("lbl6"), QStringLiteral("导入文件："));
    lbl6->adjustSize();
    lbl6->move(54, 13);
    edtFilePath = designedEdit(this, QStringLiteral("edtFilePath"));
    edtFilePath->setGeometry(138, 8, 383, 40);
    btn3 = designedButton(this, QStringLiteral("btn3"), QStringLiteral("导入"));
    btn3->setFixedSize(71, 40);
    btn3->move(527, 8);
    lbl2 = designedLabel(this, QStringLiteral("lbl2"), QStringLiteral("文件名："));
    lbl2->adjustSize();
    lbl2->move(70, 65);
    edtFileName = designedEdit(this, QStringLiteral("edtFileName"));
    edtFileName->setGeometry(138, 60, 383, 40);
    lbl4 = designedLabel(this, QStringLiteral("lbl4"), QStringLiteral("备注："));
    lbl4->adjustSize();
    lbl4->move(86, 112);
    mmoBZ = new TscGPMemo(this, QStringLiteral("mmoBZ"));
    mmoBZ->setFont(designFont(14));
    mmoBZ->setGeometry(140, 113, 446, 261);
    mmoBZ->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoBZ->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoBZ->setLineWrapMode(QPlainTextEdit::NoWrap);
    lbl1 = designedLabel(this, QStringLiteral("lbl1"), QStringLiteral("文件类型："));
    lbl1->adjustSize();
    lbl1->move(54, 346);
    lbl1->hide();
    cbbFileType = new QComboBox(this);
    cbbFileType->setObjectName(QStringLiteral("cbbFileType"));
    cbbFileType->setFont(designFont(19));
    cbbFileType->setGeometry(138, 341, 383, 33);
    cbbFileType->addItem(QStringLiteral("投标文件其他附件"));
    cbbFileType->setCurrentIndex(0);
    // The type label and combo stay hidden, though the combo still holds its one item, selected.
    cbbFileType->hide();

    pnl7 = new TPanel(this, QStringLiteral("pnl7"));
    // 438 - 58 puts the 58-high panel flush with the bottom of the fixed 438-high dialog, and 625
    // - 284 right-aligns pnlButtons inside it.
    pnl7->setGeometry(0, 438 - 58, 625, 58);
    pnlButtons = new TPanel(pnl7, QStringLiteral("pnlButtons"));
    pnlButtons->setGeometry(625 - 284, 0, 284, 58);
    btn2 = designedButton(pnlButtons, QStringLiteral("btn2"), QStringLiteral("保存"));
    btn2->move(18, 9);
    scGPButton1 = designedButton(pnlButtons, QStringLiteral("scGPButton1"), QStringLiteral("关闭"), 1);
    scGPButton1->move(154, 9);

    connect(btn3, &QAbstractButton::clicked, this, guarded(this, &TfrmAddFile::btn3Click));
    connect(btn2, &QAbstractButton::clicked, this, guarded(this, &TfrmAddFile::btn2Click));
    connect(scGPButton1, &QAbstractButton::clicked, this, guarded(this, &TfrmAddFile::scGPButton1Click));
}

TfrmAddFile::~TfrmAddFile() {
    if (frmAddFile == this)
        frmAddFile = nullptr;
}

void TfrmAddFile::FormShow() {
    SetComponentStyle(this);
    edtFilePath->setFocus();
}

void TfrmAddFile::btn3Click() {
    const QString file = Dialogs::instance().openFileName(this, QStringLiteral("打开"), QString());
    // An empty result leaves both fields as they were.
    if (file.isEmpty())
        return;
    edtFilePath->setText(QDir::toNativeSeparators(file));
    // The name field is overwritten with the chosen file's name and extension: C:\docs\plan.pdf
    // gives plan.pdf, which the bidder may then edit.
    edtFileName->setText(QFileInfo(file).fileName());
}

void TfrmAddFile::refuse(const QString& text) {
    Dialogs::instance().message(this, text, QString(), MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok);
}

void TfrmAddFile::btn2Click() {
    // Checks run in a fixed order and stop at the first failure: empty path, a path that is no
    // existing file, an invalid name, then a taken name. Each failure shows its message and
    // focuses the field at fault.
    if (edtFilePath->text().isEmpty()) {
        refuse(QStringLiteral("请选择文件"));
        edtFilePath->setFocus();
        return;
    }
    // isFile is false for a folder or a missing path, so both get the same message.
    if (!QFileInfo(edtFilePath->text()).isFile()) {
        refuse(QStringLiteral("选择文件不存在，请重新选择"));
        edtFilePath->setFocus();
        return;
    }
    // The file is stored in the bid folder under the name entered: a file name only, one that the
    // file system takes and that another file there does not already have.
    const QString name = edtFileName->text();
    const QString problem = nameRefusal(BidFiles::checkAttachmentName(name));
    if (!problem.isEmpty()) {
        refuse(problem);
        edtFileName->setFocus();
        return;
    }
    // Runs after the validity check, so nameTaken only sees a plain file name.
    if (nameTaken(name)) {
        refuse(QStringLiteral("文件名已存在，请重新输入"));
        edtFileName->setFocus();
        return;
    }
    // Reached only when all four checks have passed; nothing has been written yet.
    accept();
}

void TfrmAddFile::scGPButton1Click() {
    reject();
}
