#pragma once

#include "support/theme/ColorAppearance.h"

#include <QPainterPath>
#include <QSizeF>

class QPainter;

// The faint decorations of the window background, drawn from the top-right corner.
namespace MakerMotif {
enum class Kind { leaves, horizon };

// The sun disc of the horizon, partly outside the area.
QPainterPath horizonDisc(QSizeF area);
// The four arcs of the horizon, each an open curve to stroke.
QPainterPath horizonArc(QSizeF area, int index);
// One of the five leaves along the right edge.
QPainterPath leaf(QSizeF area, int index);

void paint(QPainter& painter, Kind kind, QSizeF area, ColorAppearance appearance);
} // namespace MakerMotif
