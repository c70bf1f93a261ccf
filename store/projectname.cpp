#include "store/projectname.h"

const QString kPrjNameForbiddenChars = QStringLiteral("/\\:*?\"<>|");

bool CheckPrjName(const QString& name) {
    for (const QChar c : name)
        if (kPrjNameForbiddenChars.contains(c))
            return false;
    return true;
}

namespace {
bool hasControlCharacter(const QString& name) {
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

bool isDotName(const QString& name) {
    return name == QStringLiteral(".") || name == QStringLiteral("..");
}
} // namespace

bool isValidProjectName(const QString& name) {
    return !name.isEmpty() && name == name.trimmed() && CheckPrjName(name) && !hasControlCharacter(name) &&
           !isDotName(name);
}

bool isBareFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0)) && !isDotName(name.trimmed());
}
