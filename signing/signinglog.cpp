/*
 * Writes signing protocol text to the data module's log, cutting long entries, and masks the
 * secret in addresses before they are logged.
 */
#include "signing/signinglog.h"

#include "store/datamodule.h"

#include <QRegularExpression>

void signingLog(const QString& text) {
    if (!DM)
        return;
    if (text.size() <= kSigningLogLimit)
        DM->WriteLog(text);
    else {
        // When the last kept unit would be a high surrogate, one unit fewer is kept so that a
        // surrogate pair is never split.
        const qsizetype cut =
            text.at(kSigningLogLimit - 1).isHighSurrogate() ? kSigningLogLimit - 1 : kSigningLogLimit;
        DM->WriteLog(text.left(cut) + QStringLiteral("…（已截断，共%1字符）").arg(text.size()));
    }
}

QString redactedAddress(const QString& address) {
    static const QRegularExpression secret(QStringLiteral("([?&]secret=)[^&#]*"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString result = address;
    return result.replace(secret, QStringLiteral("\\1***"));
}
