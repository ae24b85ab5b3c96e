/*
 * Checks ThemeStyle's drawing and geometry: destructive menu items in AppStyle's destructive
 * colour, scroll bars reduced to a thumb, checked buttons filled with the highlight, and combo-box
 * hints that leave room for the text at several font resolutions. Drawing tests render with grab
 * and count pixels near an expected colour. Geometry tests call subControlRect with style options
 * filled by hand.
 */
#include "support/theme/ThemeStyle.h"

#include "ThemePalettes.h"
#include "support/theme/AppStyle.h"

#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>

namespace {

// How many pixels of `area` have about `color`.
int pixelsNear(const QImage& image, const QRect& area, const QColor& color) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A pixel counts when its summed channel difference is under 24, with alpha ignored;
            // (200, 40, 40) against (210, 40, 40) differs by 10 and counts. Top to bottom and left
            // to right are inclusive.
            count += std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                         std::abs(pixel.blue() - color.blue()) <
                     24;
        }
    return count;
}

TEST(ThemeStyle, DrawsDestructiveMenuItemsInTheDestructiveColourInBothAppearances) {
    ThemeStyle style;
    for (const QPalette& palette : {lightWindowPalette(), darkWindowPalette()}) {
        QMenu menu;
        menu.setStyle(&style);
        menu.setPalette(palette);
        QAction* rename = menu.addAction(QStringLiteral("Rename"));
        QAction* remove = menu.addAction(QStringLiteral("Remove city…"));
        // Only Remove is marked, so Rename serves as the control with no red at all.
        ThemeStyle::markDestructive(*remove);
        menu.adjustSize();
        const QImage image = menu.grab().toImage();
        // The red is resolved from each palette, so it follows the appearance under test.
        const QColor red = AppStyle::destructive.resolved(palette);
        EXPECT_GT(pixelsNear(image, menu.actionGeometry(remove), red), 10);
        EXPECT_EQ(pixelsNear(image, menu.actionGeometry(rename), red), 0);
    }
}

TEST(ThemeStyle, ScrollBarsHaveAThumbAndNoArrowButtons) {
    ThemeStyle style;
    QScrollBar bar(Qt::Vertical);
    bar.setStyle(&style);
    bar.setRange(0, 100);
    bar.setPageStep(20);
    bar.resize(style.pixelMetric(QStyle::PM_ScrollBarExtent), 240);
    // subControlRect reads the option, not the widget, so each call copies the bar's current state
    // into a fresh option.
    const auto thumbAt = [&](int value) {
        bar.setValue(value);
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.pageStep = bar.pageStep();
        option.singleStep = bar.singleStep();
        return style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                    &bar);
    };
    QStyleOptionSlider option;
    option.initFrom(&bar);
    for (auto button : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
                        QStyle::SC_ScrollBarFirst, QStyle::SC_ScrollBarLast})
        EXPECT_TRUE(style.subControlRect(QStyle::CC_ScrollBar, &option, button, &bar).isEmpty());
    // A page of 20 in 120 is a sixth of the bar; the thumb runs from the top to the bottom.
    EXPECT_EQ(thumbAt(0).top(), 0);
    // A range of 0 to 100 plus a page of 20 spans 120, so the thumb is 240 / 6 = 40 pixels tall.
    EXPECT_EQ(thumbAt(0).height(), 40);
    // At the maximum value the thumb's bottom is the bar's last row, 239 of 240.
    EXPECT_EQ(thumbAt(100).bottom(), 239);
    // A click on the bottom thumb's centre must hit the slider.
    EXPECT_EQ(bar.style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option,
                                                 thumbAt(100).center(), &bar),
              QStyle::SC_ScrollBarSlider);
}

TEST(ThemeStyle, FillsTheSelectedSegmentWithTheHighlight) {
    ThemeStyle style;
    QPushButton segment(QStringLiteral("Dark"));
    segment.setStyle(&style);
    segment.setPalette(darkWindowPalette());
    segment.setCheckable(true);
    segment.resize(120, 28);
    const QColor highlight = segment.palette().color(QPalette::Highlight);
    // The area is beside the title, so text pixels cannot land in it.
    const QRect edge(4, 4, 8, 8); // beside the title
    EXPECT_EQ(pixelsNear(segment.grab().toImage(), edge, highlight), 0);
    segment.setChecked(true);
    // Checked, all 64 pixels of the 8 × 8 area match the highlight; unchecked, none do.
    EXPECT_EQ(pixelsNear(segment.grab().toImage(), edge, highlight), edge.width() * edge.height());
}

// A picker sized by its hint shows its whole text at every font resolution: Fusion draws the
// arrow wider at large ones than its own hint allows for.
TEST(ThemeStyle, APickersHintLeavesItsTextTheRoomOfTheFieldAtEveryFontResolution) {
    ThemeStyle style;
    const QString text = QStringLiteral("Codex / ChatGPT desktop");
    for (const int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        QImage device(1, 1, QImage::Format_RGB32);
        // Converts dots per inch to dots per metre: 96 / 0.0254 is about 3779.5, rounded to 3780.
        device.setDotsPerMeterX(qRound(dpi / 0.0254));
        device.setDotsPerMeterY(qRound(dpi / 0.0254));
        QStyleOptionComboBox picker;
        picker.fontMetrics = QFontMetrics(QFont(), &device);
        picker.currentText = text;
        const int textWidth = picker.fontMetrics.horizontalAdvance(text);
        // The picker takes the size its hint gives for the bare text, as a layout would size it.
        picker.rect =
            QRect(QPoint(), style.sizeFromContents(QStyle::CT_ComboBox, &picker,
                                                   QSize(textWidth, picker.fontMetrics.height())));
        const QRect field =
            style.subControlRect(QStyle::CC_ComboBox, &picker, QStyle::SC_ComboBoxEditField);
        // The label is drawn a pixel in from each side of the field.
        EXPECT_GE(field.width(), textWidth + 2);
    }
}

} // namespace
