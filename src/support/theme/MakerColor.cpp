#include "support/theme/MakerColor.h"

#include <QPalette>
#include <QWidget>

QColor MakerColor::resolved(ColorAppearance appearance) const {
    QColor color = QColor::fromRgb(appearance == ColorAppearance::dark ? m_dark : m_light);
    color.setAlphaF(static_cast<float>(m_opacity));
    return color;
}

QColor MakerColor::resolved(const QPalette& palette) const {
    return resolved(colorAppearanceOf(palette));
}

QColor MakerColor::resolved(const QWidget& widget) const {
    return resolved(colorAppearanceOf(widget));
}
