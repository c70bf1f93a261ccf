#pragma once

#include <QString>

// Whether a project-information rule applies to a project of the given category (its TypeIndex):
// `category` is "all" (exactly) or a comma list of categories, compared exactly and untrimmed. An
// empty item between two commas counts; an empty text after the last comma does not.
bool IsCategoryMatch(const QString& category, const QString& typeIndex);
