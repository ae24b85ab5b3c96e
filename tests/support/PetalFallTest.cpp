/*
 * Checks PetalFall's pure functions. placement maps seconds and an area size to an optional
 * position, rotation and fade. It repeats every 54 seconds, and the fall fills only the first
 * 20.52 of them. bounds must hold every pixel that paint draws for a placement.
 */
#include "support/theme/PetalFall.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <gtest/gtest.h>

namespace {

const QSizeF area(400, 480);
// The horizontal centre 0.94 W is 376 for a width of 400.
constexpr double fall = 54.0 * 0.38; // 20.52 seconds of falling per cycle

struct PlacementCase {
    double seconds;
    double x, y, rotation, fade;
};

// x = 0.94 W + 18 sin(2 pi p), y = p H, rotation 110 p - 30, fade min(8p, 8(1 - p), 1).
const PlacementCase fallingCases[] = {
    {0.0, 376.0, 0.0, -30.0, 0.0},
    {fall / 16, 376.0 + 18 * 0.38268343, 30.0, -23.125, 0.5},
    {fall / 4, 394.0, 120.0, -2.5, 1.0},
    {fall / 2, 376.0, 240.0, 25.0, 1.0},
    {fall * 3 / 4, 358.0, 360.0, 52.5, 1.0},
    {fall * 15 / 16, 376.0 - 18 * 0.38268343, 450.0, 73.125, 0.5},
    {54.0 + fall / 2, 376.0, 240.0, 25.0, 1.0},      // the next cycle repeats the fall
    {10 * 54.0 + fall / 4, 394.0, 120.0, -2.5, 1.0}, // and so does every later one
};

// Trace at fall / 16: p = 1/16 gives x = 376 + 18 sin(pi/8), y = 480 / 16 = 30, rotation 110 / 16
// - 30 = -23.125, and fade min(0.5, 7.5, 1) = 0.5.
TEST(PetalFall, FallsAlongTheRightEdgeSwayingOnce) {
    for (const PlacementCase& c : fallingCases) {
        SCOPED_TRACE(c.seconds);
        const auto placement = PetalFall::placement(c.seconds, area);
        ASSERT_TRUE(placement.has_value());
        EXPECT_NEAR(placement->position.x(), c.x, 1e-6);
        EXPECT_NEAR(placement->position.y(), c.y, 1e-6);
        EXPECT_NEAR(placement->rotationDegrees, c.rotation, 1e-6);
        EXPECT_NEAR(placement->fade, c.fade, 1e-6);
    }
}

TEST(PetalFall, NothingShowsFromTheEndOfTheFallUntilTheNextCycle) {
    // The petal is gone from exactly the end of the fall; 108 - 0.01 is still in the second
    // cycle's gap.
    for (double seconds : {fall, fall + 0.001, 30.0, 53.999, 54.0 + fall + 0.001, 108.0 - 0.01}) {
        SCOPED_TRACE(seconds);
        EXPECT_FALSE(PetalFall::placement(seconds, area).has_value());
    }
    // A new cycle starts exactly at 54 seconds.
    EXPECT_TRUE(PetalFall::placement(54.0, area).has_value());
    EXPECT_TRUE(PetalFall::placement(fall - 0.01, area).has_value());
}

TEST(PetalFall, BoundsCoverEveryPaintedPixel) {
    const auto placement = PetalFall::placement(fall / 3, area);
    ASSERT_TRUE(placement.has_value());
    // Room beyond the right edge, where the swaying petal reaches.
    QImage image(area.toSize() + QSize(40, 0), QImage::Format_ARGB32_Premultiplied);
    // A transparent start means any nonzero alpha was painted by the petal.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PetalFall::paint(painter, *placement, QColor(0xB9, 0x68, 0x68));
    painter.end();

    const QRect bounds = PetalFall::bounds(*placement);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                ++painted;
                ASSERT_TRUE(bounds.contains(x, y)) << x << "," << y;
            }
        }
    }
    // Guards against passing vacuously if nothing was painted.
    EXPECT_GT(painted, 50);
    // The petal is faint: 0.17 of the blossom colour at full fade.
    const QPointF inside = QTransform()
                               .translate(placement->position.x(), placement->position.y())
                               .rotate(placement->rotationDegrees)
                               .map(QPointF(6, 10));
    // The point (6, 10) in the petal's own frame is moved by its position and then its rotation;
    // 0.17 × 255 is about 43 alpha.
    EXPECT_NEAR(qAlpha(image.pixel(inside.toPoint())), 0.17 * 255, 2);
}

} // namespace
