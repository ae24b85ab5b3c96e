#pragma once

#include <QImage>

namespace GlobeSymbol {
// The "globe.americas" symbol, 18 points square, white when `dark`, else black.
QImage image(bool dark, qreal devicePixelRatio = 1.0);
} // namespace GlobeSymbol
