/*
 * Paints check boxes, radio buttons, button panels, text-field frames and focus rings from a
 * QStyleOption's state flags and palette. Both indicators go through paintIndicator: a ticked one
 * is filled and outlined with the highlight, an unticked one takes the base surface, darkened
 * while pressed or hovered, with the control edge. Each public painter saves the painter, draws
 * antialiased and restores it; a button's ring is drawn only for keyboard-driven focus, a text
 * field's for any focus.
 */
#include "support/theme/ControlPainter.h"

#include "support/theme/AppStyle.h"
#include "support/theme/MakerColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace {

// Corner radii in pixels: boxRadius rounds check-box indicators, panelRadius rounds button panels,
// text fields and their focus rings.
constexpr qreal boxRadius = 3;
constexpr qreal panelRadius = 4;
// A disabled outline keeps half of the control edge's opacity, so the opaque edge is drawn at
// alpha 0.5.
constexpr qreal disabledEdgeOpacity = 0.5;

bool isEnabled(const QStyleOption& option) {
    return option.state.testFlag(QStyle::State_Enabled);
}

bool isOn(const QStyleOption& option) {
    // State_NoChange counts as on, so a partially checked box is filled like a ticked one and then
    // marked with a dash instead of a tick.
    return option.state.testAnyFlags(QStyle::State_On | QStyle::State_NoChange);
}

bool hasKeyboardFocus(const QStyleOption& option) {
    // Both flags are needed, so a control focused by a mouse click shows no ring.
    return option.state.testFlag(QStyle::State_HasFocus) &&
           option.state.testFlag(QStyle::State_KeyboardFocusChange);
}

QColor edgeColor(const QStyleOption& option) {
    const MakerColor edge = isEnabled(option)
                                ? AppStyle::controlEdge
                                : AppStyle::controlEdge.withOpacity(disabledEdgeOpacity);
    // Resolved against the option's own palette, so the edge follows that palette's dark or light
    // appearance.
    return edge.resolved(option.palette);
}

// The fill of an unticked indicator or a button: darkened towards the text while pressed,
// slightly while the pointer is over it.
QColor surfaceColor(const QStyleOption& option, QPalette::ColorRole role) {
    const QColor surface = option.palette.color(role);
    const QColor ink = option.palette.color(QPalette::WindowText);
    if (!isEnabled(option))
        return surface;
    // Pressed wins over hover: a sunken control that is also under the pointer gets the 14 %
    // blend, not the 6 % one.
    if (option.state.testFlag(QStyle::State_Sunken))
        return blend(ink, surface, 0.14);
    if (option.state.testFlag(QStyle::State_MouseOver))
        return blend(ink, surface, 0.06);
    return surface;
}

// The indicator's square, centred in its rect, on whole pixels so its outline stays crisp.
QRectF indicatorSquare(const QRect& rect) {
    // For a 20×16 rect the side is 16 and the square starts 2 pixels in from the left; integer
    // division leaves an odd spare pixel at the right or bottom.
    const int side = std::min(rect.width(), rect.height());
    const QRect square(rect.left() + (rect.width() - side) / 2,
                       rect.top() + (rect.height() - side) / 2, side, side);
    // The half-pixel inset puts a one-pixel pen on pixel centres; it also makes the shape one
    // pixel smaller, so a side of 16 gives a box 15 wide.
    return QRectF(square).adjusted(0.5, 0.5, -0.5, -0.5);
}

// Ticked indicators are filled with the highlight and marked in the highlighted text colour,
// both faded by the palette's disabled group when the control is disabled.
void paintIndicator(QPainter& painter, const QStyleOption& option, const QPainterPath& shape) {
    const bool on = isOn(option);
    const QColor fill =
        on ? option.palette.color(QPalette::Highlight) : surfaceColor(option, QPalette::Base);
    painter.setBrush(fill);
    // A ticked indicator is outlined in its own fill colour, so it shows no separate edge.
    painter.setPen(QPen(on ? fill : edgeColor(option), 1));
    painter.drawPath(shape);
    if (hasKeyboardFocus(option)) {
        painter.setBrush(Qt::NoBrush);
        // The Active group's highlight is used whatever the window's state, so the ring keeps full
        // strength in an inactive window.
        painter.setPen(QPen(option.palette.color(QPalette::Active, QPalette::Highlight), 2));
        painter.drawPath(shape);
    }
}

// Points are fractions of the box width, which serves both axes because the box is square; for a
// box 15 wide the tick runs from (3.6, 7.8) through (6.45, 10.65) to (11.55, 4.65) from its
// top-left, and the dash spans the middle half at mid-height.
QPainterPath checkMark(const QRectF& box, bool partial) {
    QPainterPath mark;
    const qreal s = box.width();
    if (partial) {
        mark.moveTo(box.left() + 0.25 * s, box.center().y());
        mark.lineTo(box.right() - 0.25 * s, box.center().y());
        return mark;
    }
    mark.moveTo(box.left() + 0.24 * s, box.top() + 0.52 * s);
    mark.lineTo(box.left() + 0.43 * s, box.top() + 0.71 * s);
    mark.lineTo(box.left() + 0.77 * s, box.top() + 0.31 * s);
    return mark;
}

} // namespace

namespace ControlPainter {

void checkBox(QPainter& painter, const QStyleOption& option) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = indicatorSquare(option.rect);
    QPainterPath shape;
    shape.addRoundedRect(box, boxRadius, boxRadius);
    paintIndicator(painter, option, shape);
    if (isOn(option)) {
        // The stroke is an eighth of the box width, at least 1.5: a box 15 wide gets 1.875, one 9
        // wide gets 1.5.
        QPen pen(option.palette.color(QPalette::HighlightedText), std::max(1.5, box.width() / 8));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(checkMark(box, option.state.testFlag(QStyle::State_NoChange)));
    }
    painter.restore();
}

void radioButton(QPainter& painter, const QStyleOption& option) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = indicatorSquare(option.rect);
    QPainterPath shape;
    shape.addEllipse(circle);
    paintIndicator(painter, option, shape);
    if (isOn(option)) {
        // The dot's diameter is 36 % of the circle's: a circle 15 wide gets a dot 5.4 across.
        const qreal dot = circle.width() * 0.36;
        painter.setPen(Qt::NoPen);
        painter.setBrush(option.palette.color(QPalette::HighlightedText));
        painter.drawEllipse(circle.center(), dot / 2, dot / 2);
    }
    painter.restore();
}

void buttonPanel(QPainter& painter, const QStyleOption& option) {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(&option);
    const bool flat = button && button->features.testFlag(QStyleOptionButton::Flat);
    const bool on = option.state.testFlag(QStyle::State_On);
    // A flat button paints no panel at rest, only while checked or pressed; an option that is not
    // a QStyleOptionButton never counts as flat.
    if (flat && !on && !option.state.testFlag(QStyle::State_Sunken))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill =
        on ? option.palette.color(QPalette::Highlight) : surfaceColor(option, QPalette::Button);
    painter.setBrush(fill);
    painter.setPen(QPen(on ? fill : edgeColor(option), 1));
    painter.drawRoundedRect(panel, panelRadius, panelRadius);
    painter.restore();
    // Drawn after the panel, so the ring lies over the fill.
    if (hasKeyboardFocus(option))
        buttonFocusRing(painter, option);
}

void textField(QPainter& painter, const QStyleOption& option) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(option.palette.color(QPalette::Base));
    painter.setPen(QPen(edgeColor(option), 1));
    painter.drawRoundedRect(frame, panelRadius, panelRadius);
    painter.restore();
    // A field shows where typing goes however the focus came to it.
    if (option.state.testFlag(QStyle::State_HasFocus))
        focusRing(painter, option.rect, panelRadius, option.palette.color(QPalette::Highlight));
}

void focusRing(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on its path, so insetting by one pixel keeps the two-pixel pen wholly
    // inside `rect`.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

void buttonFocusRing(QPainter& painter, const QStyleOption& option) {
    // An unchecked button gets the highlight ring at its edge, as focusRing places it.
    if (!option.state.testFlag(QStyle::State_On)) {
        focusRing(painter, option.rect, panelRadius, option.palette.color(QPalette::Highlight));
        return;
    }
    // A ring along the edge of the fill would only change the highlight's own colour there.
    constexpr int inset = 2;
    // Moving the ring in by 2 and shrinking the radius by 2 keeps its corners concentric with the
    // panel's 4-pixel corners; focusRing's own inset puts the stroke's centre 3 pixels in.
    focusRing(painter, QRectF(option.rect).adjusted(inset, inset, -inset, -inset),
              panelRadius - inset, option.palette.color(QPalette::HighlightedText));
}

} // namespace ControlPainter
