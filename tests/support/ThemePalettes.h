#pragma once

#include <QColor>
#include <QPalette>

// Window palettes as the app applies them: only the window colour tells light from dark.
inline QPalette lightWindowPalette() {
    return QPalette(QColor(0xf6, 0xf6, 0xf6), QColor(0xec, 0xec, 0xec));
}

inline QPalette darkWindowPalette() {
    return QPalette(QColor(0x3a, 0x3a, 0x3c), QColor(0x2b, 0x2b, 0x2d));
}
