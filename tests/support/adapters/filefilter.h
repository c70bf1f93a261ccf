#pragma once

#include <QRegularExpression>
#include <QString>

// Whether a file dialog filter "label (pattern pattern ...)" lets the dialog show a file name, matched
// as Qt's own file dialog matches it, but with case counting: the strictest of the platforms' dialogs.
inline bool filterShows(const QString& filter, const QString& fileName) {
    const QRegularExpression entry(QStringLiteral("^(.*)\\(([^()]*)\\)$"));
    const QRegularExpressionMatch m = entry.match(filter.trimmed());
    const QString patterns = m.hasMatch() ? m.captured(2) : filter;
    for (const QString& pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
        if (re.match(fileName).hasMatch())
            return true;
    }
    return false;
}
