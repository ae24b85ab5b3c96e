/*
 * Loads symbol SVGs from the compiled-in icons resource and rewrites their default stroke width
 * for the requested weight. It renders them at device pixels and recolours them with one tint.
 * pixmap checks the name, then caches rendered images in QPixmapCache keyed by name, pixel size,
 * tint and weight. icon wraps the same path in an icon engine that renders on demand for each size
 * and scale it is asked for.
 */
#include "support/theme/SymbolIcon.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <cmath>

static void loadSymbolResources() {
    // The static local runs Q_INIT_RESOURCE once, on the first name check, so the resource is
    // registered before exists looks up any path.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace SymbolIcon {

namespace {
QString resourcePath(const QString& name) {
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

QByteArray strokeWidth(Weight weight) {
    switch (weight) {
    case Weight::light:
        return "1.5";
    case Weight::medium:
        return "2.4";
    case Weight::regular:
        break;
    }
    return "2";
}

QByteArray svgSource(const QString& name, Weight weight) {
    QFile file(resourcePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray svg = file.readAll();
    // Only strokes written exactly as stroke-width="2" change; the regular weight writes the same
    // value back.
    svg.replace("stroke-width=\"2\"", "stroke-width=\"" + strokeWidth(weight) + '"');
    return svg;
}

QPixmap render(const QString& name, QSize pixels, const QColor& tint, Weight weight) {
    QSvgRenderer renderer(svgSource(name, weight));
    if (!renderer.isValid()) {
        return {};
    }
    // Premultiplied ARGB cleared to transparent, so after rendering the only coverage left is the
    // symbol's.
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Keep the symbol's coverage, replace its colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    painter.end();
    return QPixmap::fromImage(std::move(image));
}

// Draws the symbol afresh for every size and scale the icon is asked for.
class TintedSymbolEngine : public QIconEngine {
public:
    TintedSymbolEngine(QString name, QColor tint, Weight weight)
        : m_name(std::move(name)), m_tint(tint), m_weight(weight) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // Asks for a pixmap at the device's scale so it stays sharp on high-density screens;
        // drawing it into rect brings it back to logical size.
        const qreal scale = painter->device()->devicePixelRatioF();
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        QColor tint = m_tint;
        if (mode == QIcon::Disabled) {
            // A disabled icon keeps its tint at 40 % of the tint's alpha, so an opaque tint
            // becomes 0.4.
            tint.setAlphaF(tint.alphaF() * 0.4f);
        }
        return SymbolIcon::pixmap(m_name, std::min(size.width(), size.height()), tint, scale,
                                  m_weight);
    }
    QIconEngine* clone() const override { return new TintedSymbolEngine(*this); }
    QString key() const override { return QStringLiteral("TintedSymbolEngine"); }

private:
    QString m_name;
    QColor m_tint;
    Weight m_weight;
};
} // namespace

bool exists(const QString& name) {
    // Names are dotted words, never paths into the resources.
    static const QRegularExpression symbolName(QStringLiteral("^[a-z0-9]+(\\.[a-z0-9]+)*$"));
    loadSymbolResources();
    return symbolName.match(name).hasMatch() && QFile::exists(resourcePath(name));
}

QPixmap pixmap(const QString& name, int size, const QColor& tint, qreal devicePixelRatio,
               Weight weight) {
    if (size <= 0 || !exists(name)) {
        return {};
    }
    // size is in logical pixels: at ratio 1.5, size 22 renders 33 × 33 device pixels. The key
    // holds that device size rather than the ratio, so equal pixel counts share one cache entry.
    const int pixels = static_cast<int>(std::lround(size * devicePixelRatio));
    const QString key = QStringLiteral("symbol:%1:%2:%3:%4")
                            .arg(name)
                            .arg(pixels)
                            .arg(tint.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(static_cast<int>(weight));
    QPixmap result;
    if (!QPixmapCache::find(key, &result)) {
        result = render(name, {pixels, pixels}, tint, weight);
        QPixmapCache::insert(key, result);
    }
    // The ratio makes the pixmap draw at size logical pixels whatever the device pixel count.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

// An unknown name gives a null icon rather than an engine whose renders would all be empty.
QIcon icon(const QString& name, const QColor& tint, Weight weight) {
    if (!exists(name)) {
        return {};
    }
    return QIcon(new TintedSymbolEngine(name, tint, weight));
}

} // namespace SymbolIcon
