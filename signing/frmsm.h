#pragma once

#include "platform/formdialog.h"

#include <QImage>

class QLabel;
class QTimer;
class QPainter;

// The QR login window: shows the login address of a platform login task as a QR code and polls the
// task every 5000 ms; it closes with Accepted once the bidder's public key has arrived, and at once
// with Rejected when the address does not fit a QR code.
class TfrmSM : public TFormDialog {
    Q_OBJECT
public:
    explicit TfrmSM(QWidget* owner = nullptr);
    ~TfrmSM() override;

    QLabel* lbl1;
    QWidget* pb1;
    QTimer* tmr1;

    QString sTaskID;
    QString sQRUrl;

    void FormCreate();
    void FormShow() override;
    void FormDestroy();
    void pb1Paint(QPainter& painter);
    void tmr1Timer();

    // The QR symbol, one pixel per module with its quiet zone of one module.
    const QImage& qrBitmap() const { return bmpQR; }

private:
    // False when the address does not fit a QR code.
    bool MakeQRCode();

    QImage bmpQR;
};

extern TfrmSM* frmSM;
