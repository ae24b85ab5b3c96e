/*
 * Tests MenuBarLabel in two ways: its static helpers as pure functions of text or arguments, and a
 * label built on a ClockAndStore model. For the model-built label, pinning zones, moving the clock
 * and changing store settings must show up in content() and raise contentChanged. Appearing with
 * the right launch arguments must raise settingsRequested.
 */
#include "App/MenuBarLabel.h"

#include "ClockAndStore.h"
#include "Platform/desktop/PortalDesktopSettings.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// Only a "●" followed by a space is read as "Local", and each such dot is replaced. "●NYC" stays
// as it is, and an empty text gives just the app name with no comma.
TEST(MenuBarLabelText, AccessibleTextReadsTheLocalDotAsLocal) {
    const struct {
        QString menuBarText;
        QString expected;
    } cases[] = {
        {QStringLiteral("● NYC 09:41 │ LON 14:41"),
         QStringLiteral("Quorvel, Local NYC 09:41 │ LON 14:41")},
        {QStringLiteral("NYC 09:41 │ LON 14:41"), QStringLiteral("Quorvel, NYC 09:41 │ LON 14:41")},
        {QStringLiteral("● 09:05  ● 04:05"), QStringLiteral("Quorvel, Local 09:05  Local 04:05")},
        {QStringLiteral("●NYC 09:41"), QStringLiteral("Quorvel, ●NYC 09:41")},
        {QString(), QStringLiteral("Quorvel")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MenuBarLabel::accessibleText(c.menuBarText), c.expected)
            << c.menuBarText.toStdString();
    }
}

// A match needs a whole argument, anywhere in the list, compared case-sensitively. A single dash,
// a "=value" suffix or extra words in the same argument do not count.
TEST(MenuBarLabelText, OnlyTheExactSettingsArgumentAsksForSettings) {
    const struct {
        QStringList arguments;
        bool asks;
    } cases[] = {
        {{QStringLiteral("--settings")}, true},
        {{QStringLiteral("--verbose"), QStringLiteral("--settings")}, true},
        {{QStringLiteral("-settings")}, false},
        {{QStringLiteral("--settings=General")}, false},
        {{QStringLiteral("--Settings")}, false},
        {{QStringLiteral("open --settings")}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MenuBarLabel::asksForSettings(c.arguments), c.asks)
            << c.arguments.join(' ').toStdString();
    }
}

class MenuBarLabelTest : public ::testing::Test {
protected:
    ClockAndStore model;
    PortalDesktopSettings desktop{std::nullopt};
    // Declared after model and desktop so that both exist when the label takes references to the
    // store and clock.
    MenuBarLabel label{model.store, model.clock, desktop};
};

TEST_F(MenuBarLabelTest, ShowsThePinnedCitiesAsImageAndText) {
    model.pin(QStringLiteral("Europe/London"));
    model.pin(QStringLiteral("America/New_York"));

    const StatusItemContent content = label.content();
    // Cities appear in pin order: London was pinned first, so it leads.
    EXPECT_EQ(content.label, QStringLiteral("● LON 09:05 │ NYC 04:05"));
    EXPECT_EQ(content.accessibleText, QStringLiteral("Quorvel, Local LON 09:05 │ NYC 04:05"));
    // The image is 18 device-independent pixels high, and wider than tall because it carries the
    // times rather than a glyph.
    EXPECT_EQ(content.labelImage.deviceIndependentSize().height(), 18);
    EXPECT_GT(content.labelImage.width(), 18);
}

TEST_F(MenuBarLabelTest, ShowsTheGlobeWhenNoPinnedCityHasAValidZone) {
    model.pin(QStringLiteral("Europe/Nowhere"));

    const StatusItemContent content = label.content();
    EXPECT_TRUE(content.label.isEmpty());
    EXPECT_EQ(content.accessibleText, QStringLiteral("Quorvel"));
    // With nothing to show, the image falls back to an 18×18 square.
    EXPECT_EQ(content.labelImage.deviceIndependentSize(), QSizeF(18, 18));
    // The globe is drawn, not an empty square.
    bool drawn = false;
    // The scan stops at the first pixel whose alpha is above zero.
    for (int y = 0; y < content.labelImage.height() && !drawn; ++y) {
        for (int x = 0; x < content.labelImage.width() && !drawn; ++x) {
            drawn = qAlpha(content.labelImage.pixel(x, y)) > 0;
        }
    }
    EXPECT_TRUE(drawn);
}

TEST_F(MenuBarLabelTest, FollowsTicksAndEverySettingOfTheText) {
    model.pin(QStringLiteral("Asia/Tokyo"));
    QSignalSpy changes(&label, &MenuBarLabel::contentChanged);

    model.time = model.time.addSecs(60);
    // Moving model.time only changes what the clock will read; refresh() is what makes the label
    // see the new minute.
    model.clock.refresh();
    EXPECT_EQ(label.content().label, QStringLiteral("TYO 18:06"));
    model.store.setFormat(MenuBarFormat::timeOnly24);
    model.store.setShowsLocalMenuBarIndicator(false);
    model.store.setSeparator(MenuBarSeparator::dash);
    model.pin(QStringLiteral("Europe/Paris"));
    // Each of the five changes above (tick, format, indicator, separator, pin) must announce
    // itself; GE allows a change to emit more than once.
    EXPECT_GE(changes.count(), 5);
    EXPECT_EQ(label.content().label, QStringLiteral("18:06 - 10:06"));
}

TEST_F(MenuBarLabelTest, AsksForTheSettingsWhenTheLaunchDid) {
    QSignalSpy requests(&label, &MenuBarLabel::settingsRequested);

    label.appeared({QStringLiteral("--settings")});
    // Only the exact argument counts, so "--settingsx" adds no request and the count stays at 1.
    label.appeared({QStringLiteral("--settingsx")});
    EXPECT_EQ(requests.count(), 1);
}
