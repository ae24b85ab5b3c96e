/*
 * Draws the app's mark: a rounded tile in the accent colour at 9 % opacity, then the light-weight
 * globe tinted with the full accent. Both colours are resolved for the widget's current appearance
 * on each paint.
 */
#include "support/theme/WorldMark.h"

#include "support/theme/AccessibilityHidden.h"
#include "support/theme/AppStyle.h"
#include "support/theme/SymbolIcon.h"

#include <QPainter>

namespace {
constexpr int symbolSize = 22;
constexpr qreal cornerRadius = 12;
constexpr double tileOpacity = 0.09;
} // namespace

WorldMark::WorldMark(QWidget* parent) : QWidget(parent) {
    AccessibilityHidden::hide(*this);
    setFixedSize(side, side);
    // Mouse events pass through to whatever lies underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WorldMark::paintEvent(QPaintEvent*) {
    const ColorAppearance appearance = colorAppearanceOf(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppStyle::accent.withOpacity(tileOpacity).resolved(appearance));
    painter.drawRoundedRect(QRectF(0, 0, side, side), cornerRadius, cornerRadius);
    const QPixmap globe = SymbolIcon::pixmap(QStringLiteral("globe.americas"), symbolSize,
                                             AppStyle::accent.resolved(appearance),
                                             devicePixelRatioF(), SymbolIcon::Weight::light);
    // Centres the 22-pixel symbol on the 44-pixel tile, so inset = (44 − 22) / 2 = 11. The pixmap
    // is rendered at the widget's pixel ratio, so it stays sharp inside that logical rectangle.
    const int inset = (side - symbolSize) / 2;
    painter.drawPixmap(QRect(inset, inset, symbolSize, symbolSize), globe);
}
