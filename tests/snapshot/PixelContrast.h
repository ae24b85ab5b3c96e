#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

class QWidget;

// Contrast as the accessibility guidelines measure it, on rendered pixels.
namespace PixelContrast {

// The colour most pixels inside `area` have: what is drawn under a text, which covers far less.
// Shades a gradient spreads over are counted as one, and a frame's outline is left out.
QColor dominantColor(const QImage& image, QRect area);

// The colour most pixels of the band `width` pixels wide around `area` have: the background a
// control stands on.
QColor surroundingColor(const QImage& image, const QRect& area, int width = 4);

// Where `part` of `widget` (all of it by default) shows on `window`, in the window's device
// pixels at `ratio`: empty when none of it is visible.
QRect shownArea(const QWidget& widget, const QWidget& window, qreal ratio, QRect part = {});

// The strongest contrast any pixel of `area` has against `background`.
double strongestContrast(const QImage& image, const QRect& area, const QColor& background);

} // namespace PixelContrast
