#pragma once

#include "support/theme/ColorAppearance.h"

#include <QColor>

// A colour with one opaque sRGB value (0xRRGGBB) for dark appearances and one for all others,
// drawn at `opacity`.
class MakerColor {
public:
    constexpr MakerColor(unsigned dark, unsigned light, double opacity = 1.0)
        : m_dark(dark), m_light(light), m_opacity(opacity) {}

    constexpr unsigned darkValue() const { return m_dark; }
    constexpr unsigned lightValue() const { return m_light; }
    constexpr double opacity() const { return m_opacity; }

    // The same colour with its opacity multiplied by `factor`.
    constexpr MakerColor withOpacity(double factor) const {
        return MakerColor(m_dark, m_light, m_opacity * factor);
    }

    QColor resolved(ColorAppearance appearance) const;
    QColor resolved(const QPalette& palette) const;
    QColor resolved(const QWidget& widget) const;

private:
    unsigned m_dark;
    unsigned m_light;
    double m_opacity;
};

// `front` laid over `back` at `amount` (0 gives `back`, 1 gives `front`), opaque.
QColor blend(const QColor& front, const QColor& back, qreal amount);
