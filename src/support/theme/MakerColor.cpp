/*
 * Turns a two-valued theme colour into a QColor for a dark or light appearance, chosen directly or
 * from a palette or widget, and blends opaque colours channel by channel.
 */
#include "support/theme/MakerColor.h"

#include <QPalette>
#include <QWidget>

QColor MakerColor::resolved(ColorAppearance appearance) const {
    QColor color = QColor::fromRgb(appearance == ColorAppearance::dark ? m_dark : m_light);
    // Opacity becomes the alpha, so an opaque colour given withOpacity(0.5) gets alpha 0.5.
    color.setAlphaF(static_cast<float>(m_opacity));
    return color;
}

QColor MakerColor::resolved(const QPalette& palette) const {
    return resolved(colorAppearanceOf(palette));
}

QColor MakerColor::resolved(const QWidget& widget) const {
    return resolved(colorAppearanceOf(widget));
}

QColor blend(const QColor& front, const QColor& back, qreal amount) {
    return QColor::fromRgbF(front.redF() * amount + back.redF() * (1 - amount),
                            front.greenF() * amount + back.greenF() * (1 - amount),
                            front.blueF() * amount + back.blueF() * (1 - amount));
}
