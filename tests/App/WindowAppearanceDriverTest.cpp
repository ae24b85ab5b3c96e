/*
 * Tests that the window palette and the application palette follow the stored appearance choice,
 * and that the system choice tracks the desktop's color scheme. It tracks it either from the
 * desktop palette's lightness when there is no portal, or from a test portal on a private bus.
 * Each change to the store or the portal is expected to repaint at once, or once the desktop
 * settings see the new scheme.
 */
#include "App/WindowAppearanceDriver.h"

#include "App/AppPalettes.h"
#include "ClockAndStore.h"
#include "Platform/desktop/PortalDesktopSettings.h"
#include "TestBus.h"
#include "TestPortal.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
const QString appearance = QStringLiteral("org.freedesktop.appearance");
using Scheme = DesktopSettings::ColorScheme;

QColor windowColor(const QWidget& window) {
    return window.palette().color(QPalette::Window);
}
} // namespace

TEST(WindowAppearanceDriverTest, AppliesTheChosenAppearanceAtOnceAndOnEveryChange) {
    ClockAndStore model;
    // With no connection the settings read no portal, so isDark() comes from the desktop palette.
    PortalDesktopSettings desktop{std::nullopt};
    QWidget window;
    new WindowAppearanceDriver(window, model.store, desktop);
    // Without a portal, `system` takes the app's palette of the desktop palette's lightness.
    const QColor system =
        (desktop.isDark() ? AppPalettes::dark() : AppPalettes::light()).color(QPalette::Window);
    EXPECT_EQ(windowColor(window), system);

    // Going back to system after a forced dark checks that system restores the desktop-derived
    // colour and does not keep the last forced one.
    const struct {
        AppAppearance appearance;
        QColor expected;
    } steps[] = {
        {AppAppearance::dark, AppPalettes::dark().color(QPalette::Window)},
        {AppAppearance::light, AppPalettes::light().color(QPalette::Window)},
        {AppAppearance::system, system},
        {AppAppearance::dark, AppPalettes::dark().color(QPalette::Window)},
        {AppAppearance::system, system},
    };
    for (const auto& step : steps) {
        model.store.setAppearance(step.appearance);
        EXPECT_EQ(windowColor(window), step.expected) << step.appearance.rawValue().toStdString();
        // Menus, pickers' pop-ups and sheets are windows of their own and use the app's palette.
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), step.expected)
            << step.appearance.rawValue().toStdString();
    }
}

TEST(WindowAppearanceDriverTest, SystemFollowsTheDesktopPortal) {
    TestBus bus;
    // The portal starts at color-scheme 1, which the desktop settings read as dark; 2 reads as
    // light.
    TestPortal portal(bus.connect(QStringLiteral("portal")), {{appearance + "/color-scheme", 1u}});
    ClockAndStore model;
    PortalDesktopSettings desktop{bus.connect(QStringLiteral("app"))};
    QWidget window;
    new WindowAppearanceDriver(window, model.store, desktop);

    // The portal value arrives over the bus, so the test waits before checking the window.
    ASSERT_TRUE(waitUntil([&] { return desktop.colorScheme() == Scheme::dark; }));
    EXPECT_TRUE(desktop.isDark());
    EXPECT_EQ(windowColor(window), AppPalettes::dark().color(QPalette::Window));

    portal.change(appearance, QStringLiteral("color-scheme"), 2u);
    ASSERT_TRUE(waitUntil([&] { return desktop.colorScheme() == Scheme::light; }));
    EXPECT_EQ(windowColor(window), AppPalettes::light().color(QPalette::Window));

    // An explicit dark choice overrides the portal's light scheme.
    model.store.setAppearance(AppAppearance::dark);
    EXPECT_EQ(windowColor(window), AppPalettes::dark().color(QPalette::Window))
        << "the user's own choice wins over the desktop";
}
