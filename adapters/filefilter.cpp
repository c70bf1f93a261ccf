/*
 * Builds a dialog filter whose glob matches the extension in any letter case.
 */
#include "adapters/filefilter.h"

QString anyCaseFilter(const QString& label, const QString& extension) {
    QString pattern = QStringLiteral("*.");
    for (const QChar c : extension) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        // Caseless characters such as digits stay as they are; 'a' becomes [aA].
        if (lower == upper)
            pattern += c;
        else
            pattern += QLatin1Char('[') + lower + upper + QLatin1Char(']');
    }
    return label + QStringLiteral(" (") + pattern + QLatin1Char(')');
}
