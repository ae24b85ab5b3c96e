/*
 * Renders the globe symbol from the app's resources into a transparent square image, tints every
 * covered pixel one colour, and tags the image with the device pixel ratio.
 */
#include "GlobeSymbol.h"

#include <QPainter>
#include <QSvgRenderer>

// The resource must be registered before the ":/symbols" path resolves, so image() calls this on
// every use.
static void initResources() {
    Q_INIT_RESOURCE(App);
}

namespace GlobeSymbol {

QImage image(bool dark, qreal devicePixelRatio) {
    initResources();
    constexpr int points = 18;
    // Rounded up so the symbol is never cut short: 18 points at a ratio of 1.5 make 27 pixels.
    const int pixels = qCeil(points * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(QStringLiteral(":/symbols/globe.americas.svg")).render(&painter);
    // The symbol is drawn in one colour: tint whatever it covers.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), dark ? Qt::white : Qt::black);
    painter.end();
    // The ratio makes Qt draw the image at 18 logical points rather than at its pixel size.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

} // namespace GlobeSymbol
