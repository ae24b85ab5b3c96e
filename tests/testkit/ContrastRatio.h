#pragma once

#include <QColor>
#include <algorithm>
#include <cmath>

// The contrast ratio of two opaque colours as the web's accessibility guidelines define it, from
// 1 (the same colour) to 21 (black on white).
namespace ContrastRatio {

// What text at the sizes the windows use needs to be read.
inline constexpr double readableText = 4.5;

inline double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The relative luminance: 0 for black, 1 for white.
inline double luminance(const QColor& color) {
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

inline double between(const QColor& a, const QColor& b) {
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

} // namespace ContrastRatio
