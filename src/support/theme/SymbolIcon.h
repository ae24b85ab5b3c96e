#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The symbols the windows use ("globe.americas", "pin.fill", "plus", ...), drawn from the icons
// shipped as resources and tinted with one colour. An unknown name gives a null image.
namespace SymbolIcon {
// Thinner or heavier strokes, as a symbol drawn at a font weight.
enum class Weight { light, regular, medium };

bool exists(const QString& name);
QPixmap pixmap(const QString& name, int size, const QColor& tint, qreal devicePixelRatio = 1.0,
               Weight weight = Weight::regular);
QIcon icon(const QString& name, const QColor& tint, Weight weight = Weight::regular);
} // namespace SymbolIcon
