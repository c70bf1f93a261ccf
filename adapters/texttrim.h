#pragma once

#include <QString>

// Removes blanks and control characters (every character up to U+0020) at both ends, as the
// platform's trim does; QString::trimmed() knows only white space.
inline QString trimBlanksAndControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}
