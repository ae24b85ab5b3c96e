#pragma once

#include <QPalette>

// The light and dark palettes of the app's windows.
namespace AppPalettes {
const QPalette& light();
const QPalette& dark();
} // namespace AppPalettes
