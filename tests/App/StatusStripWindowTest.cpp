#include "App/StatusStripWindow.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(StatusStripWindowPlacement, SitsAtTheTopRightOfTheAvailableArea) {
    const QSize strip(160, 24);
    const struct {
        const char* desktop;
        QRect available;
        QPoint expected;
    } cases[] = {
        {"no panel", QRect(0, 0, 1920, 1080), QPoint(1760, 0)},
        {"a panel on top", QRect(0, 28, 1920, 1052), QPoint(1760, 28)},
        {"a panel on the right", QRect(0, 0, 1872, 1080), QPoint(1712, 0)},
        {"a second screen's area", QRect(1920, 30, 1280, 994), QPoint(3040, 30)},
        {"an area narrower than the strip", QRect(10, 0, 100, 600), QPoint(10, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusStripWindow::placement(c.available, strip), c.expected) << c.desktop;
    }
}

TEST(StatusStripWindowTest, ItsBackgroundFollowsTheDesktopsScheme) {
    QImage label(60, 18, QImage::Format_ARGB32_Premultiplied);
    label.fill(Qt::transparent);
    for (const bool dark : {true, false}) {
        StatusStripWindow strip;
        strip.setImage(label, dark);
        EXPECT_EQ(strip.size(), QSize(72, 24));
        const QColor corner = strip.grab().toImage().pixelColor(0, 0);
        EXPECT_EQ(corner.lightnessF() < 0.5, dark) << "dark " << dark;
    }
}
