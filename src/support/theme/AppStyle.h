#pragma once

#include "support/theme/MakerPalette.h"

// The two colours shared by every view: the accent and the line of separators and outlines.
namespace AppStyle {
inline constexpr MakerColor accent = MakerPalette::accent;
inline constexpr MakerColor line = MakerPalette::rule.withOpacity(0.5);
} // namespace AppStyle
