#include "signing/frmsm.h"

#include "adapters/qrencoder.h"
#include "platform/guarded.h"
#include "platform/tcolor.h"
#include "signing/platformclient.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <functional>

TfrmSM* frmSM = nullptr;

namespace {

// Side of the square the code is drawn into, at a scale of 1.
constexpr int kReferenceSide = 200;
constexpr int kPollInterval = 5000;

// A plain surface whose painting the window does.
class PaintBox : public QWidget {
public:
    PaintBox(QWidget* parent, std::function<void(QPainter&)> onPaint)
        : QWidget(parent), m_onPaint(std::move(onPaint)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_onPaint(painter);
    }

private:
    std::function<void(QPainter&)> m_onPaint;
};

} // namespace

TfrmSM::TfrmSM(QWidget* owner) : TFormDialog(owner) {
    setObjectName(QStringLiteral("frmSM"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("扫码加密"));
    setFixedSize(272, 290);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, TColor::toQColor(TColor::clBtnFace));
    setPalette(pal);
    setAutoFillBackground(true);

    lbl1 = new QLabel(QStringLiteral("请使用支付宝、微信或e签宝APP扫码"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setGeometry(0, 0, 272, 21);
    // The caption may come from the platform: never read as markup.
    lbl1->setTextFormat(Qt::PlainText);
    QFont labelFont(QStringLiteral("微软雅黑"));
    labelFont.setPixelSize(16);
    lbl1->setFont(labelFont);

    pb1 = new PaintBox(this, [this](QPainter& painter) { pb1Paint(painter); });
    pb1->setObjectName(QStringLiteral("pb1"));
    pb1->setGeometry(0, 21, 272, 269);

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setInterval(kPollInterval);
    connect(tmr1, &QTimer::timeout, this, guarded(this, &TfrmSM::tmr1Timer));
    connect(this, &QDialog::finished, tmr1, &QTimer::stop);

    FormCreate();
}

TfrmSM::~TfrmSM() {
    FormDestroy();
}

void TfrmSM::FormCreate() {
    bmpQR = QImage();
}

void TfrmSM::FormShow() {
    // An address longer than a QR code holds leaves nothing to scan: the login ends at once.
    if (!MakeQRCode()) {
        tmr1->stop();
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
}

void TfrmSM::FormDestroy() {
    tmr1->stop();
    bmpQR = QImage();
}

bool TfrmSM::MakeQRCode() {
    const QrMatrix matrix = encodeQr(sQRUrl.toUtf8());
    if (matrix.size == 0) {
        bmpQR = QImage();
        pb1->update();
        return false;
    }
    const int side = matrix.size + 2; // quiet zone of one module
    bmpQR = QImage(side, side, QImage::Format_RGB32);
    bmpQR.fill(Qt::white);
    for (int row = 0; row < matrix.size; ++row)
        for (int column = 0; column < matrix.size; ++column)
            if (matrix.isDark(column, row))
                bmpQR.setPixel(column + 1, row + 1, qRgb(0, 0, 0));
    pb1->update();
    return true;
}

void TfrmSM::pb1Paint(QPainter& painter) {
    const int width = pb1->width();
    const int height = pb1->height();
    painter.fillRect(0, 0, width, height, Qt::white);
    if (bmpQR.isNull())
        return;
    const double factor = (height > width ? width : height) / static_cast<double>(kReferenceSide);
    const int side = static_cast<int>(kReferenceSide * factor);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, side, side), bmpQR);
}

void TfrmSM::tmr1Timer() {
    // The next tick comes a whole interval after this poll has returned or run out, so a close that
    // arrived meanwhile is handled before any further poll.
    tmr1->stop();
    if (QueryLoginTask(sTaskID)) {
        done(QDialog::Accepted);
        return;
    }
    if (isVisible())
        tmr1->start();
}
