/*
 * Checks what MakerBackground paints: a base colour from MakerPalette's canvas or sidebar,
 * resolved by the window palette's appearance, with the horizon or leaves motif over it. Reduced
 * transparency and increased contrast remove the motif; reduced motion does not. Each case renders
 * the widget with grab at 400 × 480 and reads a few fixed pixels.
 */
#include "support/theme/MakerBackground.h"

#include "ThemePalettes.h"
#include "support/theme/AccessibilitySettings.h"
#include "support/theme/MakerPalette.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Points inside the horizon's sun disc and inside the top leaf of a 400 × 480 background, and
// one far from both motifs.
const QPoint inDisc(340, 100);
const QPoint inLeaf(370, 41);
// The bottom-left point must equal the base colour in every case.
const QPoint plainCorner(5, 470);

struct CompositionCase {
    const char* name;
    ColorAppearance appearance;
    MakerBackground::Motif motif;
    bool sidebar;
    AccessibilitySettings::Values accessibility;
    // Expected both for the pixel check and for showsMotif.
    bool motifShows;
};

const CompositionCase compositionCases[] = {
    {"horizon on the canvas",
     ColorAppearance::light,
     MakerBackground::Motif::horizon,
     false,
     {},
     true},
    {"leaves on the sidebar",
     ColorAppearance::dark,
     MakerBackground::Motif::leaves,
     true,
     {},
     true},
    {"reduce motion keeps the motif",
     ColorAppearance::dark,
     MakerBackground::Motif::horizon,
     false,
     {.reduceMotion = true},
     true},
    {"reduce transparency",
     ColorAppearance::light,
     MakerBackground::Motif::horizon,
     false,
     {.reduceTransparency = true},
     false},
    {"increased contrast",
     ColorAppearance::dark,
     MakerBackground::Motif::leaves,
     true,
     {.increasedContrast = true},
     false},
};

TEST(MakerBackground, ComposesBaseColourAndMotifAsTheSettingsAllow) {
    for (const CompositionCase& c : compositionCases) {
        SCOPED_TRACE(c.name);
        // Each case has its own settings object, so one case's values cannot reach the next.
        AccessibilitySettings accessibility;
        accessibility.setValues(c.accessibility);
        MakerBackground background(c.motif, nullptr, &accessibility);
        background.setPalette(c.appearance == ColorAppearance::dark ? darkWindowPalette()
                                                                    : lightWindowPalette());
        background.setSidebar(c.sidebar);
        // Motion is on in every case, so the reduce-motion case shows the motif surviving while
        // motion is requested.
        background.setMotion(true);
        background.resize(400, 480);
        const QImage image = background.grab().toImage();

        // The base is resolved straight from the appearance, while the widget only gets a palette,
        // so the test also checks that the widget reads its appearance from that palette.
        const QRgb base =
            (c.sidebar ? MakerPalette::sidebar : MakerPalette::canvas).resolved(c.appearance).rgb();
        EXPECT_EQ(image.pixel(plainCorner), base);
        const QPoint motifPoint = c.motif == MakerBackground::Motif::horizon ? inDisc : inLeaf;
        // The motif counts as shown exactly when its pixel differs from the base.
        EXPECT_EQ(image.pixel(motifPoint) != base, c.motifShows);
        EXPECT_EQ(background.showsMotif(), c.motifShows);
    }
}

TEST(MakerBackground, SunDiscIsAFaintDaylightTint) {
    AccessibilitySettings accessibility;
    MakerBackground background(MakerBackground::Motif::horizon, nullptr, &accessibility);
    background.setPalette(lightWindowPalette());
    background.resize(400, 480);
    const QColor pixel = background.grab().toImage().pixelColor(inDisc);
    const QColor canvas = MakerPalette::canvas.resolved(ColorAppearance::light);
    const QColor daylight = MakerPalette::daylight.resolved(ColorAppearance::light);
    // Mixes the two colours by 6.5 %. For example, under 240 and over 255 give 240.975, and the
    // pixel must lie within 1 of that.
    const auto blended = [](int under, int over) { return under + 0.065 * (over - under); };
    EXPECT_NEAR(pixel.red(), blended(canvas.red(), daylight.red()), 1.0);
    EXPECT_NEAR(pixel.green(), blended(canvas.green(), daylight.green()), 1.0);
    EXPECT_NEAR(pixel.blue(), blended(canvas.blue(), daylight.blue()), 1.0);
    // The disc lies in the top-right corner only: its circle ends 135 points from the right edge.
    EXPECT_EQ(background.grab().toImage().pixel(400 - 140, 24), canvas.rgb());
}

} // namespace
