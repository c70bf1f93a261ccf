/*
 * Turns a stored colour value into a QColor: clNone becomes transparent, a value with a full top
 * byte picks a colour from the application palette, and any other value is read as $00BBGGRR.
 */
#include "platform/tcolor.h"

#include <QApplication>
#include <QPalette>

namespace TColor {

QColor toQColor(qint32 value) {
    if (value == clNone)
        return Qt::transparent;
    const quint32 v = static_cast<quint32>(value);
    if ((v & 0xFF000000u) == 0xFF000000u) {
        const QPalette pal = QApplication::palette();
        // Unlisted system colour numbers fall back to the window colour.
        switch (v & 0xFFu) {
        case 0x04:
            return pal.color(QPalette::Window); // clMenu
        case 0x05:
            return pal.color(QPalette::Base); // clWindow
        case 0x08:
            return pal.color(QPalette::WindowText); // clWindowText
        case 0x0F:
            return pal.color(QPalette::Button); // clBtnFace
        case 0x12:
            return pal.color(QPalette::ButtonText); // clBtnText
        default:
            return pal.color(QPalette::Window);
        }
    }
    // The low byte is red: accent $00A6AE43 gives red 0x43, green 0xAE, blue 0xA6.
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

} // namespace TColor
