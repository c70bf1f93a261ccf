#pragma once

#include <QFont>

// The design font of every window, "微软雅黑" (mapped to the installed CJK font at start-up).
inline QFont designFont(int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The same in points, as the style pass and the template forms give their sizes.
inline QFont designFontPoints(int pointSize, bool bold = false) {
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}
