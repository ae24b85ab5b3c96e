/*
 * Tests PortalDesktopSettings, which reads the color scheme and accessibility flags from the
 * settings portal and follows its change signals. startPortal puts a TestPortal with initial
 * values on its own connection of a private bus, and startReader makes the reader on another
 * connection of the same bus. The reads arrive asynchronously, so the tests poll with waitUntil
 * before checking values or counting signals. Without a portal, or without any bus, the tests
 * expect Scheme::none and empty Accessibility, with isDark following the palette the application
 * had when the reader was made.
 */
#include "Platform/desktop/PortalDesktopSettings.h"

#include "TestBus.h"
#include "TestPortal.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The two groups the reader's keys live in; TestPortal takes each initial value as "group/key".
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
using Scheme = DesktopSettings::ColorScheme;
using Accessibility = DesktopSettings::Accessibility;

// A private session bus with one connection for the portal and one for the settings reader.
class PortalDesktopSettingsTest : public ::testing::Test {
protected:
    void startPortal(QMap<QString, QVariant> values) {
        portal =
            std::make_unique<TestPortal>(bus.connect(QStringLiteral("portal")), std::move(values));
    }
    void startReader() {
        settings = std::make_unique<PortalDesktopSettings>(bus.connect(QStringLiteral("reader")));
    }

    TestBus bus;
    std::unique_ptr<TestPortal> portal;
    std::unique_ptr<PortalDesktopSettings> settings;
};

TEST_F(PortalDesktopSettingsTest, ReadsEverySettingFromThePortal) {
    // The tests expect color-scheme 1 to read as dark, contrast 1 as increased contrast and
    // enable-animations false as reduced motion.
    startPortal({{appearance + "/color-scheme", 1u},
                 {appearance + "/contrast", 1u},
                 {gnomeInterface + "/enable-animations", false}});
    startReader();
    ASSERT_TRUE(waitUntil([&] {
        return settings->colorScheme() == Scheme::dark &&
               settings->accessibility() ==
                   Accessibility{.reduceMotion = true, .increasedContrast = true};
    }));
    EXPECT_TRUE(settings->isDark());
}

TEST_F(PortalDesktopSettingsTest, FollowsTheDesktopsChanges) {
    startPortal({{appearance + "/color-scheme", 0u},
                 {appearance + "/contrast", 0u},
                 {gnomeInterface + "/enable-animations", true}});
    startReader();
    QSignalSpy schemeChanges(settings.get(), &DesktopSettings::colorSchemeChanged);
    QSignalSpy accessibilityChanges(settings.get(), &DesktopSettings::accessibilityChanged);

    // Each step changes one key and gives the state expected after it. Reduced motion stays on
    // while either the portal's reduced-motion key or a false enable-animations asks for it.
    // Unknown scheme values and keys the reader does not use leave the state unchanged or at none.
    const struct {
        QString group, key;
        QVariant value;
        Scheme scheme;
        Accessibility accessibility;
    } steps[] = {
        {appearance, "contrast", 1u, Scheme::none, {.increasedContrast = true}},
        {gnomeInterface,
         "enable-animations",
         false,
         Scheme::none,
         {.reduceMotion = true, .increasedContrast = true}},
        {appearance,
         "reduced-motion",
         1u,
         Scheme::none,
         {.reduceMotion = true, .increasedContrast = true}},
        {gnomeInterface,
         "enable-animations",
         true,
         Scheme::none,
         {.reduceMotion = true, .increasedContrast = true}}, // the portal still asks for less
        {appearance, "reduced-motion", 0u, Scheme::none, {.increasedContrast = true}},
        {appearance, "color-scheme", 1u, Scheme::dark, {.increasedContrast = true}},
        {appearance, "color-scheme", 2u, Scheme::light, {.increasedContrast = true}},
        {appearance, "color-scheme", 7u, Scheme::none, {.increasedContrast = true}}, // unknown
        {appearance, "accent-color", 1u, Scheme::none, {.increasedContrast = true}}, // not ours
        {appearance, "contrast", 0u, Scheme::none, {}},
    };
    // A signal is expected only when a step's expected value differs from the previous step's. For
    // example, contrast 1 moves accessibility from {} to increased contrast (one accessibility
    // change), while the scheme stays none (no scheme change).
    int expectedSchemeChanges = 0;
    int expectedAccessibilityChanges = 0;
    Scheme previousScheme = Scheme::none;
    Accessibility previous;
    for (const auto& step : steps) {
        SCOPED_TRACE((step.group + ' ' + step.key + ' ' + step.value.toString()).toStdString());
        portal->change(step.group, step.key, step.value);
        expectedSchemeChanges += step.scheme == previousScheme ? 0 : 1;
        expectedAccessibilityChanges += step.accessibility == previous ? 0 : 1;
        previousScheme = step.scheme;
        previous = step.accessibility;
        // A change that leaves the values as they were emits nothing, so waiting for the
        // values is enough before counting.
        EXPECT_TRUE(waitUntil([&] {
            return settings->colorScheme() == step.scheme &&
                   settings->accessibility() == step.accessibility;
        }));
        EXPECT_EQ(schemeChanges.count(), expectedSchemeChanges);
        EXPECT_EQ(accessibilityChanges.count(), expectedAccessibilityChanges);
    }
}

// Without a portal, the palette the application had when the settings were made decides: the
// app later sets its own appearance's palette, which must not be read back as the desktop's.
TEST_F(PortalDesktopSettingsTest, WithoutAPortalTheStartingPaletteDecides) {
    startReader();
    QTest::qWait(200); // the portal's errors have arrived
    EXPECT_EQ(settings->colorScheme(), Scheme::none);
    EXPECT_EQ(settings->accessibility(), Accessibility{});

    const QPalette original = QGuiApplication::palette();
    for (const bool dark : {true, false}) {
        // The palette is set dark or light before the reader is made, then flipped afterwards;
        // isDark must still follow the first palette.
        QPalette palette = original;
        palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(Qt::white));
        QGuiApplication::setPalette(palette);
        // std::nullopt gives the reader no bus connection, so only the palette can decide.
        const PortalDesktopSettings made(std::nullopt);
        palette.setColor(QPalette::Window, dark ? QColor(Qt::white) : QColor(0x20, 0x20, 0x20));
        QGuiApplication::setPalette(palette);
        EXPECT_EQ(made.isDark(), dark);
    }
    // Restores the palette so later tests start from the application's own palette.
    QGuiApplication::setPalette(original);
}

TEST(PortalDesktopSettings, NoSessionBusLeavesEverythingOff) {
    const PortalDesktopSettings settings(std::nullopt);
    EXPECT_EQ(settings.colorScheme(), Scheme::none);
    EXPECT_EQ(settings.accessibility(), Accessibility{});
}

} // namespace
