/*
 * Checks the colour rules of MakerPalette and AppStyle. Every colour is resolved either straight
 * from a ColorAppearance or through a widget whose window palette decides the appearance. The
 * roles table tags each colour as background, text or decoration. The tests loop over its pairs in
 * both appearances and compare them with ContrastRatio's luminance and contrast helpers. The last
 * test ties AppStyle's accent and line to the palette's accent and rule, and checks withOpacity.
 */
#include "support/theme/MakerPalette.h"

#include "ContrastRatio.h"
#include "ThemePalettes.h"
#include "support/theme/AppStyle.h"

#include <QWidget>
#include <gtest/gtest.h>

// What the palette must keep whatever its values: each colour follows its window's appearance,
// text stays readable on every background, and light and dark trade places between appearances.
namespace {

// Only text-on-background pairs are checked for contrast; decoration colours are checked only for
// how they resolve.
enum class Use { background, text, decoration };

struct Role {
    const char* name;
    MakerColor color;
    Use use;
};

// Every colour of the palette and of the shared style. Text roles are those text (or a symbol
// read like text) is drawn in on the backgrounds.
const Role roles[] = {
    {"canvas", MakerPalette::canvas, Use::background},
    {"sidebar", MakerPalette::sidebar, Use::background},
    {"paper", MakerPalette::paper, Use::background},
    {"ink", MakerPalette::ink, Use::text},
    {"muted", MakerPalette::muted, Use::text},
    {"accent", AppStyle::accent, Use::text},
    {"destructive", AppStyle::destructive, Use::text},
    {"rule", MakerPalette::rule, Use::decoration},
    {"action", MakerPalette::action, Use::decoration},
    {"actionInk", MakerPalette::actionInk, Use::decoration},
    {"daylight", MakerPalette::daylight, Use::decoration},
    {"blossom", MakerPalette::blossom, Use::decoration},
};

const ColorAppearance appearances[] = {ColorAppearance::light, ColorAppearance::dark};

const char* nameOf(ColorAppearance appearance) {
    return appearance == ColorAppearance::dark ? "dark" : "light";
}

QColor opaque(unsigned value) {
    // Sets alpha to FF, so a 24-bit value becomes an opaque colour; 0x386545 gives 0xFF386545.
    return QColor::fromRgb(QRgb(0xFF000000 | value));
}

double luminance(const Role& role, ColorAppearance appearance) {
    return ContrastRatio::luminance(role.color.resolved(appearance));
}

TEST(MakerPalette, EachColourTakesItsOpaqueValueForTheAppearanceOfItsWindow) {
    QWidget lightWindow;
    lightWindow.setPalette(lightWindowPalette());
    QWidget darkWindow;
    darkWindow.setPalette(darkWindowPalette());
    for (const Role& role : roles) {
        SCOPED_TRACE(role.name);
        // Whatever raw values a role holds, resolving must give exactly that value, fully opaque.
        EXPECT_EQ(role.color.resolved(ColorAppearance::dark), opaque(role.color.darkValue()));
        EXPECT_EQ(role.color.resolved(ColorAppearance::light), opaque(role.color.lightValue()));
        // Going through a window must give the same colour as naming the appearance.
        EXPECT_EQ(role.color.resolved(darkWindow), role.color.resolved(ColorAppearance::dark));
        EXPECT_EQ(role.color.resolved(lightWindow), role.color.resolved(ColorAppearance::light));
    }
}

TEST(MakerPalette, ChildWidgetsFollowTheirWindowsPalette) {
    QWidget window;
    QWidget child(&window);
    // The palette is set after the child exists, so the child is resolved against its window's
    // palette as it is at the time of the call.
    window.setPalette(darkWindowPalette());
    EXPECT_EQ(MakerPalette::canvas.resolved(child),
              MakerPalette::canvas.resolved(ColorAppearance::dark));
    window.setPalette(lightWindowPalette());
    EXPECT_EQ(MakerPalette::canvas.resolved(child),
              MakerPalette::canvas.resolved(ColorAppearance::light));
}

TEST(MakerPalette, TextIsReadableOnEveryBackgroundInBothAppearances) {
    for (const ColorAppearance appearance : appearances) {
        for (const Role& text : roles) {
            for (const Role& background : roles) {
                // There are four text roles and three backgrounds, so each appearance checks 12
                // pairs.
                if (text.use != Use::text || background.use != Use::background)
                    continue;
                EXPECT_GE(ContrastRatio::between(text.color.resolved(appearance),
                                                 background.color.resolved(appearance)),
                          ContrastRatio::readableText)
                    << text.name << " on " << background.name << ", " << nameOf(appearance);
            }
        }
        // The button's colours are tagged as decoration and skipped by the loop, so their one pair
        // is checked here.
        EXPECT_GE(ContrastRatio::between(MakerPalette::actionInk.resolved(appearance),
                                         MakerPalette::action.resolved(appearance)),
                  ContrastRatio::readableText)
            << "the add-city button's label, " << nameOf(appearance);
    }
}

// Dark backgrounds under light text in the dark appearance, and the other way round in the light
// one: a colour left at one appearance's value would read wrongly in the other.
TEST(MakerPalette, BackgroundsAndTextTradeLightnessBetweenAppearances) {
    for (const Role& text : roles) {
        for (const Role& background : roles) {
            if (text.use != Use::text || background.use != Use::background)
                continue;
            SCOPED_TRACE(std::string(text.name) + " on " + background.name);
            // In dark, text must be brighter than its background; in light, darker.
            EXPECT_GT(luminance(text, ColorAppearance::dark),
                      luminance(background, ColorAppearance::dark));
            EXPECT_LT(luminance(text, ColorAppearance::light),
                      luminance(background, ColorAppearance::light));
        }
    }
}

TEST(AppStyle, AccentIsThePaletteAccentAndLineIsHalfTheRule) {
    for (ColorAppearance appearance : appearances) {
        EXPECT_EQ(AppStyle::accent.resolved(appearance), MakerPalette::accent.resolved(appearance));
        const QColor line = AppStyle::line.resolved(appearance);
        EXPECT_EQ(line.rgb(), MakerPalette::rule.resolved(appearance).rgb());
        // The 0.005 tolerance allows for 8-bit alpha: 128 / 255 is about 0.502.
        EXPECT_NEAR(line.alphaF(), 0.5, 0.005);
    }
    // 0.09 in 8 bits is 23 / 255, about 0.0902.
    EXPECT_NEAR(AppStyle::accent.withOpacity(0.09).resolved(ColorAppearance::light).alphaF(), 0.09,
                0.005);
}

} // namespace
