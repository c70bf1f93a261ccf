/*
 * Builds a fixed-size settings dialog: a white panel with a header label showing
 * rFileSetInfo.MainName and a row of three buttons. Each button's clicked signal goes through
 * guarded to its handler. The first shows an information notice, the second starts
 * help\CheckTool.exe from the program folder when that file exists, and the third closes the
 * dialog as Rejected. Every show reapplies SetComponentStyle and gives the focus to pnl1.
 */
#include "store/frmsoftset.h"

#include "adapters/programfolder.h"
#include "platform/components.h"
#include "platform/designfont.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/shellopen.h"
#include "store/settings.h"
#include "ui/designedwidgets.h"
#include "ui/uicolors.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

TfrmSoftSet::TfrmSoftSet(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmSoftSet"));
    setWindowTitle(QStringLiteral("软件设置"));
    setFixedSize(643, 222);

    pnl1 = new TPanel(this, QStringLiteral("pnl1"));
    // rect() is read after setFixedSize, so pnl1 covers the whole 643 by 222 client area.
    pnl1->setGeometry(rect());
    pnl1->setColor(TColor::clWhite);
    pnl1->setFocusPolicy(Qt::StrongFocus);
    pnl2 = new TPanel(pnl1, QStringLiteral("pnl2"));
    pnl2->setGeometry(0, 0, 643, 89);
    pnl2->setColor(TColor::clWhite);
    lblMainName = new QLabel(pnl2);
    lblMainName->setObjectName(QStringLiteral("lblMainName"));
    // pnl2's geometry is set first, so the label spans its 643 by 89 area and the centred
    // alignment places the name in the middle of the header.
    lblMainName->setGeometry(pnl2->rect());
    lblMainName->setAlignment(Qt::AlignCenter);
    lblMainName->setFont(designFont(24, true));
    QPalette pal = lblMainName->palette();
    pal.setColor(QPalette::WindowText, TColor::toQColor(2560267));
    lblMainName->setPalette(pal);

    btnXMXX = designedButton(pnl1, QStringLiteral("btnXMXX"), QStringLiteral("版本升级"));
    scGPButton1 = designedButton(pnl1, QStringLiteral("scGPButton1"), QStringLiteral("检测工具"));
    btn2 = designedButton(pnl1, QStringLiteral("btn2"), QStringLiteral("关闭"), 1);
    // Lefts 134, 281 and 428 with width 100 leave 47 pixels between the buttons; top 144 plus
    // height 40 ends at 184, inside the 222 height.
    for (auto [button, left] : {std::pair{btnXMXX, 134}, {scGPButton1, 281}, {btn2, 428}}) {
        button->setFixedSize(100, 40);
        button->move(left, 144);
    }
    connect(btnXMXX, &QAbstractButton::clicked, this, guarded(this, &TfrmSoftSet::btnXMXXClick));
    connect(scGPButton1, &QAbstractButton::clicked, this, guarded(this, &TfrmSoftSet::scGPButton1Click));
    connect(btn2, &QAbstractButton::clicked, this, guarded(this, &TfrmSoftSet::btn2Click));

    // Runs last because it writes to lblMainName, which must exist by then.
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
    // When the tool is missing nothing is started and no message is shown.
    const QString tool = ProgramFolder::file(QStringLiteral("help\\CheckTool.exe"));
    if (QFileInfo::exists(tool))
        Shell::startProgram(tool);
}

void TfrmSoftSet::btn2Click() {
    done(QDialog::Rejected);
}
