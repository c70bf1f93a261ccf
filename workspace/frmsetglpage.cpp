/*
 * A fixed-size dialog where the user types one page number, or several separated by commas, and
 * then saves or closes. Key presses on edtym reach eventFilter, which passes them to edtymKeyPress
 * to drop any typed character other than a digit or a comma. A validator catches what bypasses the
 * key filter. Saving accepts an empty field, or text that CheckYMText finds well formed; any other
 * text shows a message box and the dialog stays open. The global frmSetGLPage points at the most
 * recently constructed dialog, and only that dialog's destructor resets it.
 */
#include "workspace/frmsetglpage.h"
#include "platform/designfont.h"

#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/tcolor.h"
#include "ui/designedwidgets.h"
#include "ui/uicolors.h"

#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>

TfrmSetGLPage* frmSetGLPage = nullptr;

TfrmSetGLPage::TfrmSetGLPage(QWidget* owner) : TFormDialog(owner) {
    setObjectName(QStringLiteral("frmSetGLPage"));
    setWindowTitle(QStringLiteral("设置关联页码"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(524, 163);
    setFont(designFont(14));

    pnl1 = new TPanel(this, QStringLiteral("pnl1"));
    pnl1->setBevelOuter(TPanel::bvNone);
    pnl1->setColor(TColor::clWhite);
    pnl1->setGeometry(0, 0, 524, 112);
    lbl1 = new QLabel(QStringLiteral("关联页码："), pnl1);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setGeometry(16, 18, 90, 40);
    edtym = new TscGPEdit(pnl1, QStringLiteral("edtym"));
    edtym->setGeometry(100, 18, 412, 40);
    // Key presses on edtym go first to this dialog's eventFilter.
    edtym->installEventFilter(this);
    // Page numbers are typed on the keyboard only: an input method would bypass the key filter.
    edtym->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Pastes (keyboard or context menu) and drops bypass the key filter too: they are refused
    // unless they bring only digits and commas.
    edtym->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), edtym));
    lbl2 = new QLabel(QStringLiteral("如果要关联多页请用\",\"号分隔。例如(12,32,84)"), pnl1);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    lbl2->setGeometry(100, 66, 412, 30);
    QPalette red = lbl2->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lbl2->setPalette(red);

    pnl2 = new TPanel(this, QStringLiteral("pnl2"));
    pnl2->setBevelOuter(TPanel::bvNone);
    pnl2->setColor(TColor::clWhite);
    pnl2->setGeometry(0, 112, 524, 51);
    btn2 = designedButton(pnl2, QStringLiteral("btn2"), QStringLiteral("保存"));
    btn2->move(276, 5);
    scGPButton1 = designedButton(pnl2, QStringLiteral("scGPButton1"), QStringLiteral("关闭"), 1);
    scGPButton1->move(400, 5);
    connect(btn2, &QAbstractButton::clicked, this, guarded(this, &TfrmSetGLPage::btn2Click));
    connect(scGPButton1, &QAbstractButton::clicked, this, guarded(this, &TfrmSetGLPage::scGPButton1Click));
    frmSetGLPage = this;
}

TfrmSetGLPage::~TfrmSetGLPage() {
    if (frmSetGLPage == this)
        frmSetGLPage = nullptr;
}

void TfrmSetGLPage::FormShow() {
    SetComponentStyle(this);
    edtym->setFocus();
}

// Returning true swallows the key press, so a refused character never reaches the edit.
bool TfrmSetGLPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtym && event->type() == QEvent::KeyPress)
        return edtymKeyPress(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

bool TfrmSetGLPage::edtymKeyPress(QKeyEvent* Key) {
    // Only keys that type a character are filtered; editing and moving keys and shortcuts pass.
    const QString text = Key->text();
    if (text.size() != 1 || !text.at(0).isPrint() || (Key->modifiers() & Qt::ControlModifier))
        return false;
    const QChar c = text.at(0);
    return !(c == QLatin1Char(',') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')));
}

// The text is walked comma by comma and must have no leading or trailing comma and no two commas
// in a row. For "12,32,84" it returns true. For "12,,32" it returns false, because the comma at
// index 2 is followed by another.
bool TfrmSetGLPage::CheckYMText() {
    QString rest = edtym->text().trimmed();
    for (qsizetype comma = rest.indexOf(QLatin1Char(',')); comma >= 0;
         comma = rest.indexOf(QLatin1Char(','))) {
        if (comma == 0 || comma == rest.size() - 1 || rest.at(comma + 1) == QLatin1Char(','))
            return false;
        rest = rest.mid(comma + 1);
    }
    return true;
}

void TfrmSetGLPage::btn2Click() {
    // Empty text is accepted without any check.
    if (edtym->text().trimmed().isEmpty() || CheckYMText()) {
        done(QDialog::Accepted);
        return;
    }
    showInfo(this, QStringLiteral("页码输入有误，请重新输入"), QString());
}

void TfrmSetGLPage::scGPButton1Click() {
    done(QDialog::Rejected);
}
