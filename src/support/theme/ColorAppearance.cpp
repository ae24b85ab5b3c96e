/*
 * Decides dark or light from the palette's window colour alone: lightness under 0.5 is dark, so
 * exactly 0.5 counts as light.
 */
#include "support/theme/ColorAppearance.h"

#include <QPalette>
#include <QWidget>

ColorAppearance colorAppearanceOf(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? ColorAppearance::dark
                                                              : ColorAppearance::light;
}

ColorAppearance colorAppearanceOf(const QWidget& widget) {
    return colorAppearanceOf(widget.palette());
}
