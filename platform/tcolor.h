#pragma once

#include <QColor>

// Colours as the settings store them: $00BBGGRR for an RGB colour, $FF0000nn for system colour nn.
namespace TColor {
constexpr qint32 clNone = 0x1FFFFFFF;
constexpr qint32 clBtnFace = static_cast<qint32>(0xFF00000F);
constexpr qint32 clMenu = static_cast<qint32>(0xFF000004);
constexpr qint32 clBtnText = static_cast<qint32>(0xFF000012);
constexpr qint32 clWindowText = static_cast<qint32>(0xFF000008);
constexpr qint32 clWhite = 0x00FFFFFF;
constexpr qint32 clBlack = 0;
constexpr qint32 clSilver = 0x00C0C0C0;
constexpr qint32 accent = 10923587; // $00A6AE43

QColor toQColor(qint32 value);
} // namespace TColor
