#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

class QColor;
class QPainter;

// Where the blossom petal is at a given motion time: one petal falls along the right edge,
// swaying once, during the first 38 % of every 54-second cycle, and then nothing shows.
struct PetalPlacement {
    QPointF position;
    double rotationDegrees = 0;
    double fade = 0; // 0 to 1: fades in over the first eighth of the fall, out over the last
};

namespace PetalFall {
inline constexpr double cycleSeconds = 54.0;
inline constexpr double fallingShare = 0.38;
inline constexpr double opacity = 0.17;

std::optional<PetalPlacement> placement(double motionSeconds, QSizeF area);
// The petal's outline around its own origin.
QPainterPath shape();
// The area the placed petal covers, rounded out for repainting.
QRect bounds(const PetalPlacement& placement);
void paint(QPainter& painter, const PetalPlacement& placement, const QColor& blossom);
} // namespace PetalFall
