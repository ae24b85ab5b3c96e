/*
 * Names the theme's colours as constant MakerColor pairs, dark value first, all fully opaque;
 * users pick the value for an appearance when resolving.
 */
#pragma once

#include "support/theme/MakerColor.h"

// The app's muted green palette: (dark value, light value) for every colour.
namespace MakerPalette {
inline constexpr MakerColor canvas{0x172D25, 0xEDF2E5};
inline constexpr MakerColor sidebar{0x10221B, 0xDCE5D2};
inline constexpr MakerColor paper{0x25312B, 0xF7F6F0};
inline constexpr MakerColor ink{0xEEF3E1, 0x213A2B};
inline constexpr MakerColor muted{0xB7C9B5, 0x54674F};
inline constexpr MakerColor rule{0x435148, 0xD1D6CA};
inline constexpr MakerColor accent{0xB5D39B, 0x386545};
inline constexpr MakerColor action{0x476C4E, 0x386545};
// One value for both appearances, so text on the action colour stays the same in dark and light.
inline constexpr MakerColor actionInk{0xF7F8EF, 0xF7F8EF};
inline constexpr MakerColor daylight{0xA89963, 0xC8BC8D};
inline constexpr MakerColor blossom{0xCC999C, 0xB96868};
} // namespace MakerPalette
