#include "store/frmsoftset.h"

#include "platform/components.h"
#include "platform/designfont.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/programfolder.h"
#include "platform/shellopen.h"
#include "store/settings.h"
#include "ui/uicolors.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace {
TscGPButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left, int tag) {
    auto* b = new TscGPButton(parent, QString::fromLatin1(name), caption);
    b->setGeometry(left, 144, 100, 40);
    b->Tag = tag;
    b->setFont(designFont(16));
    return b;
}
} // namespace

TfrmSoftSet::TfrmSoftSet(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmSoftSet"));
    setWindowTitle(QStringLiteral("软件设置"));
    setFixedSize(643, 222);

    pnl1 = new TPanel(this, QStringLiteral("pnl1"));
    pnl1->setGeometry(rect());
    pnl1->setColor(TColor::clWhite);
    pnl1->setFocusPolicy(Qt::StrongFocus);
    pnl2 = new TPanel(pnl1, QStringLiteral("pnl2"));
    pnl2->setGeometry(0, 0, 643, 89);
    pnl2->setColor(TColor::clWhite);
    lblMainName = new QLabel(pnl2);
    lblMainName->setObjectName(QStringLiteral("lblMainName"));
    lblMainName->setGeometry(pnl2->rect());
    lblMainName->setAlignment(Qt::AlignCenter);
    lblMainName->setFont(designFont(24, true));
    QPalette pal = lblMainName->palette();
    pal.setColor(QPalette::WindowText, TColor::toQColor(2560267));
    lblMainName->setPalette(pal);

    btnXMXX = makeButton(pnl1, "btnXMXX", QStringLiteral("版本升级"), 134, 0);
    scGPButton1 = makeButton(pnl1, "scGPButton1", QStringLiteral("检测工具"), 281, 0);
    btn2 = makeButton(pnl1, "btn2", QStringLiteral("关闭"), 428, 1);
    connect(btnXMXX, &QAbstractButton::clicked, this, guarded(this, &TfrmSoftSet::btnXMXXClick));
    connect(scGPButton1, &QAbstractButton::clicked, this, guarded(this, &TfrmSoftSet::scGPButton1Click));
    connect(btn2, &QAbstractButton::clicked, this, guarded(this, &TfrmSoftSet::btn2Click));

    FormCreate();
}

void TfrmSoftSet::FormCreate() {
    lblMainName->setText(rFileSetInfo.MainName);
}

void TfrmSoftSet::FormShow() {
    SetComponentStyle(this);
    pnl1->setFocus();
}

void TfrmSoftSet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmSoftSet::btnXMXXClick() {
    showInfo(this, QStringLiteral("此功能暂未开放！"));
}

void TfrmSoftSet::scGPButton1Click() {
    const QString tool = ProgramFolder::file(QStringLiteral("help\\CheckTool.exe"));
    if (QFileInfo::exists(tool))
        Shell::startProgram(tool);
}

void TfrmSoftSet::btn2Click() {
    done(QDialog::Rejected);
}
