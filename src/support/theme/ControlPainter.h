#pragma once

#include <QRectF>

class QColor;
class QPainter;
class QStyleOption;

// Draws the theme's controls from their style options: check box and radio indicators, button
// panels and text-field frames. Every outline is the theme's control edge, so each control's
// shape stands out from paper and canvas in either appearance; a disabled control draws its
// outline and marks faded, a control with the keyboard focus draws the focus ring instead.
namespace ControlPainter {

void checkBox(QPainter& painter, const QStyleOption& option);
void radioButton(QPainter& painter, const QStyleOption& option);
// The panel of a push button, a picker or a hovered tool button; a checked one (a selected
// segment) is filled with the highlight.
void buttonPanel(QPainter& painter, const QStyleOption& option);
void textField(QPainter& painter, const QStyleOption& option);

// A rounded outline in `color`, two pixels wide, inside `rect`.
void focusRing(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);
// The focus ring of a button or a picker: the highlight along its edge or, on a selected one
// (filled with the highlight), the highlighted text colour just inside the edge.
void buttonFocusRing(QPainter& painter, const QStyleOption& option);

} // namespace ControlPainter
