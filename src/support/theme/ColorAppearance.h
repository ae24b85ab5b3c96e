#pragma once

class QPalette;
class QWidget;

// Whether colours are resolved for a dark or a light window. The app applies a light or a dark
// palette to each window, so the palette's window colour decides.
enum class ColorAppearance { light, dark };

ColorAppearance colorAppearanceOf(const QPalette& palette);
ColorAppearance colorAppearanceOf(const QWidget& widget);
