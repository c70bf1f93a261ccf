#include "store/datamodule.h"

// Project creation from a tender package.
int TDM::InitTBBase(const QString&, const QString&, QString& sMsg) {
    sMsg = QStringLiteral("未实现");
    return -1;
}
