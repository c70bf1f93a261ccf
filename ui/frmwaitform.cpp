/*
 * A frameless, fixed-size wait dialog with a picture label on top, a centred text line below, and
 * a half-second timer that cycles the picture through numbered frame files. The constructor builds
 * the widgets, starts the timer and centres the dialog on its owner. FormCreate then resets the
 * frame counter that each tick reads and advances.
 */
#include "ui/frmwaitform.h"

#include "adapters/programfolder.h"
#include "platform/designfont.h"
#include "platform/guarded.h"
#include "ui/designedwidgets.h"

#include <QFileInfo>
#include <QLabel>
#include <QTimer>

TfrmWaitForm* frmWaitForm = nullptr;

TfrmWaitForm::TfrmWaitForm(QWidget* owner) : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("frmWaitForm"));
    setWindowTitle(QStringLiteral("提示"));
    setFixedSize(526, 139);
    paintWhite(this);

    img1 = new QLabel(this);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setGeometry(216, 8, 89, 65);
    img1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    img1->setPixmap(QPixmap(QStringLiteral(":/builtin/loading.png")));

    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    // The text strip fills the bottom 60 pixels, so its top is 139 - 60 = 79.
    lbl1->setGeometry(0, 139 - 60, 526, 60);
    lbl1->setAlignment(Qt::AlignCenter);
    lbl1->setFont(designFont(20));

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setInterval(500);
    connect(tmr1, &QTimer::timeout, this, guarded(this, &TfrmWaitForm::tmr1Timer));
    tmr1->start();

    if (owner) // centred on the main window
        move(owner->geometry().center() - rect().center());
    FormCreate();
}

void TfrmWaitForm::FormCreate() {
    iImgIndex = 1;
}

void TfrmWaitForm::tmr1Timer() {
    // Frames run from 1 to 5. After frame 5 the counter is 6 and wraps back to 1 here.
    if (iImgIndex > 5)
        iImgIndex = 1;
    const QString frame = ProgramFolder::file(QStringLiteral("Images\\Loading\\") +
                                              QString::number(iImgIndex) + QStringLiteral(".png"));
    // A missing frame file leaves the counter unchanged, so every later tick tries the same frame
    // again.
    if (!QFileInfo::exists(frame))
        return;
    QPixmap picture(frame);
    if (!picture.isNull()) // an unreadable frame keeps the picture shown, the sequence goes on
        img1->setPixmap(picture);
    ++iImgIndex;
}
