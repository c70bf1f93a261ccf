#include "store/frmprjinfo.h"

#include <QTimer>

TfrmPrjInfo::TfrmPrjInfo(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmPrjInfo"));
    setWindowTitle(QStringLiteral("项目信息"));
}

void TfrmPrjInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
}
