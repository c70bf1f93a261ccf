#pragma once

#include <QString>

// The nine characters that a project name may not hold: / \ : * ? " < > |
extern const QString kPrjNameForbiddenChars;

// True when the name holds none of the nine characters.
bool CheckPrjName(const QString& name);

// A name that may name a project everywhere, its folder under Project\ included: trimmed, not empty,
// none of the nine characters, no control characters, neither "." nor "..", and short enough to be
// a folder name on this system (counted in bytes).
bool isValidProjectName(const QString& name);

// The message that refuses a name that is not valid: the one of the nine characters when it holds one.
QString projectNameRefusal(const QString& name);

// A file name taken from a package or a project file: a bare name that stays in its folder.
bool isBareFileName(const QString& name);

// True when the two names are one name: equal in Unicode normal form C.
bool sameProjectName(const QString& a, const QString& b);
