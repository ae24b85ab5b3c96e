/*
 * Computes where the single falling petal sits at a given motion time and draws it. placement
 * turns the time into a point in the cycle, and shape gives one fixed outline. bounds and paint
 * both place that outline with the same translate-then-rotate transform, so the repaint rectangle
 * matches what is filled.
 */
#include "support/theme/PetalFall.h"

#include <QColor>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace PetalFall {

namespace {
QTransform placed(const PetalPlacement& placement) {
    QTransform transform;
    transform.translate(placement.position.x(), placement.position.y());
    transform.rotate(placement.rotationDegrees);
    return transform;
}
} // namespace

std::optional<PetalPlacement> placement(double motionSeconds, QSizeF area) {
    // q is the fraction of the current cycle, with negative times counted as zero. Example: 60 s
    // gives fmod 6, and 6 / 54 ≈ 0.111, which is inside the falling share, so p ≈ 0.292.
    const double q = std::fmod(std::max(0.0, motionSeconds), cycleSeconds) / cycleSeconds;
    if (q >= fallingShare) {
        return std::nullopt;
    }
    const double p = q / fallingShare;
    PetalPlacement result;
    // Fade rises over p in [0, 1/8], holds at 1, then falls over the last eighth; at p = 0.05 it
    // is 0.4.
    result.fade = std::min({8.0 * p, 8.0 * (1.0 - p), 1.0});
    result.position = {0.94 * area.width() + 18.0 * std::sin(2.0 * std::numbers::pi * p),
                       p * area.height()};
    // The petal turns steadily from −30 to 80 degrees over the fall.
    result.rotationDegrees = 110.0 * p - 30.0;
    return result;
}

QPainterPath shape() {
    QPainterPath path({0, 0});
    path.setFillRule(Qt::WindingFill);
    path.quadTo({-9, 15}, {12, 20});
    path.quadTo({24, 4}, {0, 0});
    return path;
}

QRect bounds(const PetalPlacement& placement) {
    static const QPainterPath outline = shape();
    // One pixel of margin covers the antialiased edge.
    return placed(placement).map(outline).boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
}

void paint(QPainter& painter, const PetalPlacement& placement, const QColor& blossom) {
    static const QPainterPath outline = shape();
    QColor fill = blossom;
    fill.setAlphaF(static_cast<float>(blossom.alphaF() * opacity * placement.fade));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(placed(placement), true);
    painter.fillPath(outline, fill);
    painter.restore();
}

} // namespace PetalFall
