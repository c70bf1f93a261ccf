/*
 * Rules for project names and file names: the forbidden characters, control characters, dot names
 * and the folder-name length limit, and the comparison that treats names equal in Unicode normal
 * form C as one.
 */
#include "store/projectname.h"

#include <QFile>
#include <climits>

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
    // The length is counted in the bytes of the local file encoding, so under UTF-8 a name of 100
    // Chinese characters counts as 300 bytes.
    return !name.isEmpty() && name == name.trimmed() && CheckPrjName(name) && !hasControlCharacter(name) &&
           !isDotName(name) && QFile::encodeName(name).size() <= NAME_MAX;
}

QString projectNameRefusal(const QString& name) {
    if (!CheckPrjName(name))
        return QStringLiteral("项目名称不能包含[/,\\,:,*,?,\",<,>,|]特殊字符，请重新输入项目名称");
    return QStringLiteral("项目名称无效，请重新输入项目名称");
}

bool isBareFileName(const QString& name) {
    // Only the trimmed form is tested against "." and "..", so " .. " is refused as well.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0)) && !isDotName(name.trimmed());
}

bool sameProjectName(const QString& a, const QString& b) {
    // The plain comparison comes first, which spares normalizing both names when they are already
    // equal as stored.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}
