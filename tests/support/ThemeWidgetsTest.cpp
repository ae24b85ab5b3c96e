/*
 * Tests small themed widgets: Eyebrow's upper-casing and font, ElidedLabel's wrapping and eliding,
 * WorldMark's tile and accessibility, AddZoneButton's action and tint, and SymbolIcon's shipped
 * symbols and tinting. The drawing helper renders only what a widget paints onto a transparent
 * image, so alpha shows exactly what it drew.
 */
#include "ThemePalettes.h"
#include "support/theme/AddZoneButton.h"
#include "support/theme/AppStyle.h"
#include "support/theme/ElidedLabel.h"
#include "support/theme/Eyebrow.h"
#include "support/theme/MakerPalette.h"
#include "support/theme/SymbolIcon.h"
#include "support/theme/WorldMark.h"

#include <QAccessible>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The widget's own drawing on a transparent image, without a window background.
QImage drawing(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Without DrawWindowBackground, pixels the widget leaves unpainted stay transparent.
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

TEST(Eyebrow, ShowsTheTitleInUpperCaseWhateverTheLocale) {
    const QLocale saved;
    // The Turkish locale upper-cases i to a dotted capital, so this locale tests that Eyebrow
    // ignores it. EXPECT failures do not leave the loop, so the saved default is always put back.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const struct {
        const char* title;
        const char* shown;
    } cases[] = {
        {"Your world", "YOUR WORLD"},
        {"MiXeD cAsE", "MIXED CASE"},
        {"istanbul", "ISTANBUL"}, // no dotted capital I from the Turkish locale
        {"straße", "STRASSE"},
        {"café 24h", "CAFÉ 24H"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Eyebrow eyebrow(QString::fromUtf8(c.title));
        EXPECT_EQ(eyebrow.text(), QString::fromUtf8(c.shown));
        // The title keeps the text as given; only the shown text is upper-cased.
        EXPECT_EQ(eyebrow.title(), QString::fromUtf8(c.title));
    }
    QLocale::setDefault(saved);
}

TEST(Eyebrow, SmallMonospacedMutedLettersFollowingTheWindow) {
    QWidget window;
    Eyebrow eyebrow(QStringLiteral("Menu bar"), &window);
    EXPECT_EQ(eyebrow.font().pixelSize(), 10);
    EXPECT_EQ(eyebrow.font().weight(), QFont::Medium);
    EXPECT_DOUBLE_EQ(eyebrow.font().letterSpacing(), 1.5);
    for (ColorAppearance appearance : {ColorAppearance::dark, ColorAppearance::light}) {
        window.setPalette(appearance == ColorAppearance::dark ? darkWindowPalette()
                                                              : lightWindowPalette());
        // The colour is read again after each palette change, so it must follow the window.
        EXPECT_EQ(eyebrow.palette().color(QPalette::WindowText),
                  MakerPalette::muted.resolved(appearance));
    }
}

TEST(ElidedLabel, BreaksBetweenWordsAndShortensOnlyItsLastLine) {
    // Words of one width, so that two of them fill a line whatever the font.
    const QString text = QStringLiteral("mmm mmm mmm mmm");
    // The metrics come from a default ElidedLabel's font, the same font every case's label uses.
    const QFontMetrics metrics(ElidedLabel().font());
    const int oneWord = metrics.horizontalAdvance(QStringLiteral("mmm "));
    const int twoWords = metrics.horizontalAdvance(QStringLiteral("mmm mmm "));
    const int whole = metrics.horizontalAdvance(text) + 2;
    const struct {
        int lines;
        int width;
        QString shown;
    } cases[] = {
        {1, whole, text},
        {1, twoWords, metrics.elidedText(text, Qt::ElideRight, twoWords)},
        {2, whole, text},
        {2, oneWord,
         QStringLiteral("mmm\n") +
             metrics.elidedText(QStringLiteral("mmm mmm mmm"), Qt::ElideRight, oneWord)},
        {3, twoWords, QStringLiteral("mmm mmm\nmmm mmm")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        ElidedLabel label(text, nullptr, c.lines);
        label.resize(c.width, label.heightForWidth(c.width));
        EXPECT_EQ(label.shownText().toStdString(), c.shown.toStdString()) << c.width;
        // One line's height plus one line spacing per extra shown line; two shown lines give
        // metrics.height() + lineSpacing.
        EXPECT_EQ(label.height(),
                  metrics.height() + int(c.shown.count(QLatin1Char('\n'))) * metrics.lineSpacing());
        // Eliding changes only the shown text, never text().
        EXPECT_EQ(label.text(), text);
    }
}

TEST(WorldMark, FaintRoundedAccentTileHiddenFromAssistiveTechnologies) {
    WorldMark mark;
    mark.setPalette(darkWindowPalette());
    EXPECT_EQ(mark.size(), QSize(44, 44));

    const QImage image = drawing(mark);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0); // the corner is rounded off
    // A point at the tile's left edge at mid height, away from the globe.
    const QColor tile = image.pixelColor(2, 22);
    EXPECT_NEAR(tile.alphaF(), 0.09, 0.01);
    // Masking with F0 on each channel compares only the high four bits, allowing for rounding in a
    // tile at 9 % alpha.
    EXPECT_EQ(tile.rgb() & 0xF0F0F0,
              AppStyle::accent.resolved(ColorAppearance::dark).rgb() & 0xF0F0F0);
    const QColor globe = image.pixelColor(22, 13); // the globe's outline at its top
    EXPECT_GT(globe.alphaF(), 0.3);

    // Hidden from assistive technology means it is invisible, has no role and has an empty name.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&mark);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);
    EXPECT_EQ(accessible->role(), QAccessible::NoRole);
    EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
}

TEST(AddZoneButton, RunsItsActionOncePerClickAndNotWhileDisabled) {
    int runs = 0;
    // The action counts its runs through a reference to the test's counter.
    AddZoneButton button([&runs] { ++runs; });
    button.resize(button.sizeHint());
    EXPECT_EQ(button.text(), QStringLiteral("Add city"));

    // The click lands at the button's centre; once disabled, a click must not run the action.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
}

TEST(AddZoneButton, ActionInkOnTheActionTint) {
    AddZoneButton button;
    button.setPalette(lightWindowPalette());
    button.resize(button.sizeHint());
    const QImage image = drawing(button);
    // A point four pixels in at mid height lies on the tint, clear of the label.
    EXPECT_EQ(image.pixel(4, button.height() / 2),
              MakerPalette::action.resolved(ColorAppearance::light).rgb());
}

TEST(SymbolIcon, EverySymbolTheWindowsUseIsShipped) {
    // Each name must be shipped and give a non-null pixmap at 16 points.
    for (const char* name :
         {"globe.americas", "pin", "pin.fill", "pencil", "plus", "plus.circle", "xmark",
          "checkmark", "magnifyingglass", "location", "line.3.horizontal", "doc.on.doc", "arrow.up",
          "arrow.down", "exclamationmark.triangle", "menubar.rectangle", "gearshape",
          "slider.horizontal.3", "arrow.triangle.2.circlepath"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SymbolIcon::exists(QString::fromLatin1(name)));
        EXPECT_FALSE(SymbolIcon::pixmap(QString::fromLatin1(name), 16, Qt::black).isNull());
    }
}

TEST(SymbolIcon, DrawsOnlyInTheTintAtTheAskedScale) {
    const QColor tint(0x38, 0x65, 0x45);
    const QPixmap pixmap = SymbolIcon::pixmap(QStringLiteral("pin.fill"), 16, tint, 2.0);
    // A scale of 2 gives 32 × 32 device pixels for 16 points, and the pixmap records that ratio.
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only fully opaque pixels must match the tint exactly; partly transparent edge pixels
            // are not compared.
            if (qAlpha(image.pixel(x, y)) == 255) {
                ++opaque;
                ASSERT_EQ(image.pixel(x, y), tint.rgb());
            }
        }
    }
    // Guards against passing with an empty image.
    EXPECT_GT(opaque, 40);

    const QIcon icon = SymbolIcon::icon(QStringLiteral("plus"), tint);
    EXPECT_FALSE(icon.pixmap(24).isNull());
}

TEST(SymbolIcon, UnknownNamesGiveNoImage) {
    // Empty, unknown, path-like and file-extension names all give no symbol, pixmap or icon.
    for (const char* name : {"", "no.such.symbol", "../icons/plus", "plus.svg"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SymbolIcon::exists(QString::fromLatin1(name)));
        EXPECT_TRUE(SymbolIcon::pixmap(QString::fromLatin1(name), 16, Qt::black).isNull());
        EXPECT_TRUE(SymbolIcon::icon(QString::fromLatin1(name), Qt::black).isNull());
    }
}

} // namespace
