#pragma once

#include <QPalette>

class QWidget;

// Sets `role` to `color` for enabled widgets only (active and inactive windows): the palette's
// disabled group keeps its own, muted colour, so a disabled control still looks disabled.
void setEnabledColor(QPalette& palette, QPalette::ColorRole role, const QColor& color);
// The theme's ink as text and its accent as selection of enabled widgets, for `widget`'s
// appearance.
void setEnabledInkAndAccent(QPalette& palette, const QWidget& widget);
