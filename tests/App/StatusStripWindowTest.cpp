#include "App/StatusStripWindow.h"

#include "App/StripStatusItem.h"
#include "TestBus.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWindow>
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

// Where showing a window can take the keyboard focus (native Wayland) the strip does not show
// itself, at start or when the panel's tray goes away, and appears only when presented.
TEST(StripStatusItemTest, AStripThatWaitsShowsOnlyWhenPresented) {
    QImage label(30, 18, QImage::Format_ARGB32_Premultiplied);
    label.fill(Qt::transparent);
    for (const bool showsItself : {true, false}) {
        StripStatusItem item(showsItself);
        QSignalSpy shown(&item, &StatusItem::shown);
        StatusItemContent content;
        content.labelImage = label;
        content.accessibleText = QStringLiteral("Quorvel");
        item.setContent(content);
        EXPECT_EQ(item.window().isVisible(), showsItself);
        EXPECT_EQ(shown.count(), showsItself ? 1 : 0);
        EXPECT_EQ(item.place(), showsItself ? item.window().geometry() : QRect());
        item.present();
        item.present();
        EXPECT_TRUE(item.window().isVisible());
        EXPECT_EQ(shown.count(), 1);
        // What opens on the strip's behalf opens at it: the list under it, its menu from it.
        EXPECT_EQ(item.place(), item.window().geometry());
        EXPECT_EQ(item.menuParent(), item.window().windowHandle());
    }
}

// The window manager may move the framed strip without Qt hearing of it (openbox did: Qt kept
// (0, 0) while the strip sat at the top-right, and the list opened at the far left). The click
// itself says where the strip is.
TEST(StatusStripWindowTest, AClickReportsWhereTheStripIsOnScreen) {
    QImage label(30, 18, QImage::Format_ARGB32_Premultiplied);
    label.fill(Qt::transparent);
    StatusStripWindow strip;
    strip.setImage(label, false);
    strip.move(0, 0);
    QSignalSpy clicked(&strip, &StatusStripWindow::clicked);
    const QPointF inside(10, 8);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, inside, QPointF(1260, 8),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&strip, &release);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toRect(), QRect(QPoint(1250, 0), strip.size()));
}

// On native Wayland the compositor hands the focus a closing window leaves to the strip (sway
// did, after Settings closed): keys typed for the terminal then went nowhere. A strip given the
// focus while the app's other windows are open, or clicked while another program has the focus,
// stays; one handed the focus by a window of the app that has just closed goes, and the focus
// with it, until the next request shows it again.
TEST(StripStatusItemTest, AStripThatWaitsGivesUpTheFocusTheAppsLastWindowLeft) {
    QImage label(30, 18, QImage::Format_ARGB32_Premultiplied);
    label.fill(Qt::transparent);
    for (const bool showsItself : {true, false}) {
        StripStatusItem item(showsItself);
        StatusItemContent content;
        content.labelImage = label;
        item.setContent(content);
        item.present();
        auto& strip = const_cast<StatusStripWindow&>(item.window());
        QWidget settings;
        settings.show();
        // A Wayland compositor gives the focus whatever the window asks; so does the test.
        strip.windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, false);
        const auto handOver = [&](QWidget& to) {
            to.activateWindow();
            return waitUntil([&] { return QGuiApplication::focusWindow() == to.windowHandle(); });
        };

        ASSERT_TRUE(handOver(settings));
        ASSERT_TRUE(handOver(strip)) << "a click while Settings is open";
        EXPECT_TRUE(strip.isVisible()) << "shows itself " << showsItself;

        ASSERT_TRUE(handOver(settings));
        settings.hide();
        handOver(strip);
        EXPECT_EQ(strip.isVisible(), showsItself) << "shows itself " << showsItself;

        item.present();
        EXPECT_TRUE(strip.isVisible()) << "the next request shows it again";
    }
}
