/*
 * Splits the category on commas and looks for an exact item. Example: "1,2," yields 1 and 2 once
 * its empty tail is dropped, and "" matches nothing.
 */
#include "workspace/categorymatch.h"

#include <QStringList>

bool IsCategoryMatch(const QString& category, const QString& typeIndex) {
    if (category == QStringLiteral("all"))
        return true;
    QStringList items = category.split(QLatin1Char(','));
    if (items.last().isEmpty())
        items.removeLast();
    return items.contains(typeIndex);
}
