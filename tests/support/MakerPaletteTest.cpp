#include "support/theme/MakerPalette.h"

#include "ThemePalettes.h"
#include "support/theme/AppStyle.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct PaletteCase {
    const char* name;
    MakerColor color;
    QRgb dark;
    QRgb light;
};

const PaletteCase paletteCases[] = {
    {"canvas", MakerPalette::canvas, 0x172D25, 0xEDF2E5},
    {"sidebar", MakerPalette::sidebar, 0x10221B, 0xDCE5D2},
    {"paper", MakerPalette::paper, 0x25312B, 0xF7F6F0},
    {"ink", MakerPalette::ink, 0xEEF3E1, 0x213A2B},
    {"muted", MakerPalette::muted, 0xB7C9B5, 0x54674F},
    {"rule", MakerPalette::rule, 0x435148, 0xD1D6CA},
    {"accent", MakerPalette::accent, 0xB5D39B, 0x386545},
    {"action", MakerPalette::action, 0x476C4E, 0x386545},
    {"actionInk", MakerPalette::actionInk, 0xF7F8EF, 0xF7F8EF},
    {"daylight", MakerPalette::daylight, 0xA89963, 0xC8BC8D},
    {"blossom", MakerPalette::blossom, 0xCC999C, 0xB96868},
};

TEST(MakerPalette, EveryColourResolvesToItsOpaqueValueInBothAppearances) {
    QWidget lightWindow;
    lightWindow.setPalette(lightWindowPalette());
    QWidget darkWindow;
    darkWindow.setPalette(darkWindowPalette());
    for (const PaletteCase& c : paletteCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.color.resolved(ColorAppearance::dark).rgba(),
                  qRgba(qRed(c.dark), qGreen(c.dark), qBlue(c.dark), 255));
        EXPECT_EQ(c.color.resolved(ColorAppearance::light).rgba(),
                  qRgba(qRed(c.light), qGreen(c.light), qBlue(c.light), 255));
        EXPECT_EQ(c.color.resolved(darkWindow), c.color.resolved(ColorAppearance::dark));
        EXPECT_EQ(c.color.resolved(lightWindow), c.color.resolved(ColorAppearance::light));
    }
}

TEST(MakerPalette, ChildWidgetsFollowTheirWindowsPalette) {
    QWidget window;
    QWidget child(&window);
    window.setPalette(darkWindowPalette());
    EXPECT_EQ(MakerPalette::canvas.resolved(child).rgb(), QColor(0x17, 0x2D, 0x25).rgb());
    window.setPalette(lightWindowPalette());
    EXPECT_EQ(MakerPalette::canvas.resolved(child).rgb(), QColor(0xED, 0xF2, 0xE5).rgb());
}

TEST(AppStyle, AccentIsThePaletteAccentAndLineIsHalfTheRule) {
    for (ColorAppearance appearance : {ColorAppearance::light, ColorAppearance::dark}) {
        EXPECT_EQ(AppStyle::accent.resolved(appearance), MakerPalette::accent.resolved(appearance));
        const QColor line = AppStyle::line.resolved(appearance);
        EXPECT_EQ(line.rgb(), MakerPalette::rule.resolved(appearance).rgb());
        EXPECT_NEAR(line.alphaF(), 0.5, 0.005);
    }
    EXPECT_NEAR(AppStyle::accent.withOpacity(0.09).resolved(ColorAppearance::light).alphaF(), 0.09,
                0.005);
}

} // namespace
