/*
 * Writes colours into a palette's Active and Inactive groups only, so the Disabled group keeps its
 * own; the theme's ink and accent are resolved for the widget's appearance as WindowText and
 * Highlight.
 */
#include "support/theme/EnabledColor.h"

#include "support/theme/AppStyle.h"
#include "support/theme/MakerPalette.h"

void setEnabledColor(QPalette& palette, QPalette::ColorRole role, const QColor& color) {
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
}

void setEnabledInkAndAccent(QPalette& palette, const QWidget& widget) {
    setEnabledColor(palette, QPalette::WindowText, MakerPalette::ink.resolved(widget));
    setEnabledColor(palette, QPalette::Highlight, AppStyle::accent.resolved(widget));
}
