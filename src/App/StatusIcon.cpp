#include "StatusIcon.h"

#include <QPainter>
#include <QSvgRenderer>

static void initResources() {
    Q_INIT_RESOURCE(App);
}

namespace StatusIcon {

static QImage draw(QSvgRenderer& glyph, int size, QColor colour) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    glyph.render(&painter, QRectF(0, 0, size, size));
    // The glyph is drawn in one colour: tint whatever it covers.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    return image;
}

static QList<QImage> drawAll(bool dark) {
    initResources();
    QSvgRenderer glyph(QStringLiteral(":/symbols/status-icon.svg"));
    const QColor colour = dark ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x2e, 0x34, 0x36);
    QList<QImage> images;
    for (const int size : sizes) {
        images << draw(glyph, size, colour);
    }
    return images;
}

// Drawn once per scheme, when it is first asked for: the refresh on every tick only hands the
// same images on, and a start draws only the scheme it shows.
QList<QImage> images(bool dark) {
    if (dark) {
        static const QList<QImage> darkImages = drawAll(true);
        return darkImages;
    }
    static const QList<QImage> light = drawAll(false);
    return light;
}

} // namespace StatusIcon
