#include "signing/signinglog.h"

#include "store/datamodule.h"

#include <QRegularExpression>

void signingLog(const QString& text) {
    if (DM)
        DM->WriteLog(text);
}

QString redactedAddress(const QString& address) {
    static const QRegularExpression secret(QStringLiteral("([?&]secret=)[^&#]*"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString result = address;
    return result.replace(secret, QStringLiteral("\\1***"));
}
