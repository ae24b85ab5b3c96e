/*
 * Measures colours on a grabbed window image by bucketing pixels into coarse shades: each bucket
 * keeps a count and channel sums, and the fullest bucket's average becomes the dominant colour
 * inside an area or the surrounding colour in a band around it. shownArea turns a widget's visible
 * part into the image's device-pixel rectangle that these scans read, and strongestContrast finds
 * the highest ratio any pixel there has against a given background.
 */
#include "PixelContrast.h"

#include "ContrastRatio.h"

#include <QHash>
#include <QWidget>
#include <cmath>

namespace {

struct Shade {
    int count = 0;
    qint64 red = 0, green = 0, blue = 0;
};

void count(QHash<int, Shade>& shades, QRgb pixel) {
    // Keeps the top five bits of each channel in a 15-bit key, so red 200 and 203 (both 25 after
    // the shift) share a bucket, while the sums keep the exact average.
    Shade& shade = shades[(qRed(pixel) >> 3) << 10 | (qGreen(pixel) >> 3) << 5 | qBlue(pixel) >> 3];
    ++shade.count;
    shade.red += qRed(pixel);
    shade.green += qGreen(pixel);
    shade.blue += qBlue(pixel);
}

QColor mostCommon(const QHash<int, Shade>& shades) {
    Shade most;
    for (const Shade& shade : shades)
        if (shade.count > most.count)
            most = shade;
    // An area with no pixels gives an invalid QColor.
    return most.count == 0 ? QColor()
                           : QColor(int(most.red / most.count), int(most.green / most.count),
                                    int(most.blue / most.count));
}

} // namespace

namespace PixelContrast {

QColor dominantColor(const QImage& image, QRect area) {
    // Insets only areas above 8 pixels each way, so a 20×12 area becomes 14×6.
    if (area.width() > 8 && area.height() > 8)
        area.adjust(3, 3, -3, -3);
    area = area.intersected(image.rect());
    QHash<int, Shade> shades;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count(shades, image.pixel(x, y));
    return mostCommon(shades);
}

QColor surroundingColor(const QImage& image, const QRect& area, int width) {
    const QRect outer = area.adjusted(-width, -width, width, width).intersected(image.rect());
    QHash<int, Shade> shades;
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x)
            if (!area.contains(x, y))
                count(shades, image.pixel(x, y));
    return mostCommon(shades);
}

QRect shownArea(const QWidget& widget, const QWidget& window, qreal ratio, QRect part) {
    const QRect visible = widget.visibleRegion().boundingRect();
    part = part.isNull() ? visible : part.intersected(visible);
    if (part.isEmpty())
        return {};
    const QRect inWindow(widget.mapTo(&window, part.topLeft()), part.size());
    // At ratio 2, a part at (10,20) sized 30×15 becomes (20,40) sized 60×30.
    const QRectF scaled(inWindow.topLeft() * ratio, inWindow.size() * ratio);
    return scaled.toRect().intersected(QRect(QPoint(), window.size() * ratio));
}

double strongestContrast(const QImage& image, const QRect& area, const QColor& background) {
    // Starts at 1, the lowest possible ratio, which is also the result for an area outside the
    // image.
    double strongest = 1;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, ContrastRatio::between(image.pixelColor(x, y), background));
    return strongest;
}

} // namespace PixelContrast
