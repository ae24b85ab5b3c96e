/*
 * Builds the background motif's paths from the area's size, anchored to its right edge, and paints
 * them faintly in the theme's ink and daylight. paint draws the horizon, a translucent disc under
 * four stroked arcs, for Kind::horizon and the five filled leaves for any other kind, saving and
 * restoring the painter around the antialiased drawing.
 */
#include "support/theme/MakerMotif.h"

#include "support/theme/MakerPalette.h"

#include <QPainter>

namespace MakerMotif {

namespace {
constexpr int horizonArcCount = 4;
constexpr int leafCount = 5;
// These multiply the colours' own opacity: the arcs and leaves are ink at 3.5 %, the disc daylight
// at 6.5 %.
constexpr double motifOpacity = 0.035;
constexpr double discOpacity = 0.065;

void paintHorizon(QPainter& painter, QSizeF area, ColorAppearance appearance) {
    painter.fillPath(horizonDisc(area),
                     MakerPalette::daylight.withOpacity(discOpacity).resolved(appearance));
    QPen pen(MakerPalette::ink.withOpacity(motifOpacity).resolved(appearance), 0.7);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    for (int i = 0; i < horizonArcCount; ++i) {
        painter.drawPath(horizonArc(area, i));
    }
}

void paintLeaves(QPainter& painter, QSizeF area, ColorAppearance appearance) {
    const QColor fill = MakerPalette::ink.withOpacity(motifOpacity).resolved(appearance);
    for (int i = 0; i < leafCount; ++i) {
        painter.fillPath(leaf(area, i), fill);
    }
}
} // namespace

QPainterPath horizonDisc(QSizeF area) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // For an area 800 wide the disc spans x 665 to 865 and y −76 to 124, so its top and right
    // parts fall outside.
    path.addEllipse(QRectF(area.width() - 135, -76, 200, 200));
    return path;
}

QPainterPath horizonArc(QSizeF area, int index) {
    const double w = area.width();
    // Arcs lie 30 pixels apart, from y 28 for index 0 to 118 for index 3; each curves from 210
    // left of the right edge to 15 beyond it, ending 46 lower.
    const double y = 28 + 30 * index;
    QPainterPath path({w - 210, y});
    path.quadTo({w - 100, y - 35}, {w + 15, y + 46});
    return path;
}

QPainterPath leaf(QSizeF area, int index) {
    const double c = area.width() - 8;
    // Leaf tips sit 8 pixels in from the right edge at 14 %, 33 %, 52 %, 71 % and 90 % of the
    // height: for a height of 500 the first is at y 70.
    const double y = (0.14 + 0.19 * index) * area.height();
    QPainterPath path({c, y});
    path.setFillRule(Qt::WindingFill);
    path.quadTo({c - 57, y - 4}, {c - 42, y - 54});
    path.quadTo({c + 10, y - 47}, {c, y});
    return path;
}

void paint(QPainter& painter, Kind kind, QSizeF area, ColorAppearance appearance) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (kind == Kind::horizon) {
        paintHorizon(painter, area, appearance);
    } else {
        paintLeaves(painter, area, appearance);
    }
    painter.restore();
}

} // namespace MakerMotif
