#pragma once

#include "support/theme/MakerPalette.h"

// The colours shared by every view: the accent, the line of separators and outlines, and the
// red of destructive actions and failures (dark enough on paper and canvas in either
// appearance to be read).
namespace AppStyle {
inline constexpr MakerColor accent = MakerPalette::accent;
inline constexpr MakerColor line = MakerPalette::rule.withOpacity(0.5);
inline constexpr MakerColor destructive{0xFF8A80, 0xB3261E};
} // namespace AppStyle
