#include "app/frmstart.h"
#include "platform/designfont.h"

#include "adapters/programfolder.h"
#include "platform/application.h"
#include "platform/guarded.h"
#include "store/settings.h"

#include <QFileInfo>
#include <QLabel>
#include <QTimer>

namespace {
// Object name and fixed geometry only; the caller sets text, font and colour.
QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    return l;
}

// Scaled contents stretch the pixmap to the label's geometry whatever the picture's own size.
QLabel* makeImage(QWidget* parent, const char* name, const QRect& geometry) {
    QLabel* l = makeLabel(parent, name, geometry);
    l->setScaledContents(true);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

// The program folder's picture when it has one, else the built-in one: a single decode per picture.
QPixmap pictureOf(const QString& programFile, const QString& builtin) {
    // The path is resolved against the program folder; the built-in resource is used only when
    // that file is absent.
    const QString file = ProgramFolder::file(programFile);
    return QPixmap(QFileInfo::exists(file) ? file : builtin);
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}
} // namespace

Tfrmstart::Tfrmstart(QWidget* owner) : QDialog(owner, Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmstart"));
    // Must come before imgstart is made, since that label takes rect() as its geometry.
    setFixedSize(903, 500);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The window background takes the palette's button colour.
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);

    // rect() is already 903 by 500 here, so the start picture covers the whole window beneath the
    // other labels.
    imgstart = makeImage(this, "imgstart", rect());
    img1 = makeImage(this, "img1", QRect(32, 32, 340, 54));
    lbl1 = makeLabel(this, "lbl1", QRect(232, 152, 448, 75));
    lbl1->setText(QStringLiteral("投标文件制作工具"));
    lbl1->setFont(designFont(56, true));
    lblcopyright = makeLabel(this, "lblcopyright", QRect(280, 424, 359, 27));
    lblcopyright->setFont(designFont(20));
    setTextColor(lblcopyright, Qt::lightGray);
    lblCenter = makeLabel(this, "lblCenter", QRect(216, 240, 480, 27));
    lblCenter->setFont(designFont(20));
    setTextColor(lblCenter, Qt::lightGray);
    // Drawn at its own size from the top left corner, neither stretched nor transparent.
    img2 = makeLabel(this, "img2", QRect(328, 296, 221, 49));
    img2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    img2->setPixmap(QPixmap(QStringLiteral(":/builtin/entering.png")));
    lbl2 = makeLabel(this, "lbl2", QRect(370, 467, 157, 25));
    lbl2->setText(QStringLiteral("当前版本号：1.7.0"));
    lbl2->setFont(designFont(19));
    setTextColor(lbl2, Qt::lightGray);

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setInterval(3000);
    tmr1->setTimerType(Qt::PreciseTimer);
    connect(tmr1, &QTimer::timeout, this, guarded(this, &Tfrmstart::tmr1Timer));

    // Texts and pictures are filled before the timer starts, so they are already shown when the
    // countdown begins.
    FormCreate();
    // The three seconds count from a complete window: the pictures are decoded by now.
    tmr1->start();
}

void Tfrmstart::FormCreate() {
    // Empty settings values leave these labels blank.
    lblcopyright->setText(rFileSetInfo.CopyRight);
    lblCenter->setText(rFileSetInfo.CenterName);
    imgstart->setPixmap(
        pictureOf(QStringLiteral("Images\\start.png"), QStringLiteral(":/builtin/start.png")));
    img1->setPixmap(
        pictureOf(QStringLiteral("Images\\startleft.png"), QStringLiteral(":/builtin/startleft.png")));
}

void Tfrmstart::tmr1Timer() {
    done(QDialog::Accepted);
}

void Tfrmstart::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A termination request of the data module closes the window as cancelled before its timer fires.
    if (Application::terminateRequested())
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
}
