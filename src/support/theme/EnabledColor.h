#pragma once

#include <QPalette>

// Sets `role` to `color` for enabled widgets only (active and inactive windows): the palette's
// disabled group keeps its own, muted colour, so a disabled control still looks disabled.
void setEnabledColor(QPalette& palette, QPalette::ColorRole role, const QColor& color);
