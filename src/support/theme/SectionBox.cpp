/*
 * Paints the section box itself: a one-pixel pen in the theme's line colour over the canvas
 * colour, both resolved from the widget on each paint.
 */
#include "support/theme/SectionBox.h"

#include "support/theme/AppStyle.h"
#include "support/theme/MakerPalette.h"

#include <QPainter>

namespace {
constexpr qreal cornerRadius = 8;
} // namespace

SectionBox::SectionBox(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("settings-section"));
}

void SectionBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppStyle::line.resolved(*this), 1));
    painter.setBrush(MakerPalette::canvas.resolved(*this));
    // The half-pixel inset centres the one-pixel pen on whole pixels, so the outline is not
    // clipped at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                            cornerRadius);
}
