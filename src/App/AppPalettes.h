#pragma once

#include <QPalette>

// The light and dark palettes of the app's windows, every role taken from the theme's colours.
namespace AppPalettes {
const QPalette& light();
const QPalette& dark();
} // namespace AppPalettes
