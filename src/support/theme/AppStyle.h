#pragma once

#include "support/theme/MakerPalette.h"

// The colours shared by every view: the accent, the line of separators and outlines, and the
// red of destructive actions and failures (dark enough on paper and canvas in either
// appearance to be read).
namespace AppStyle {
inline constexpr MakerColor accent = MakerPalette::accent;
inline constexpr MakerColor line = MakerPalette::rule.withOpacity(0.5);
inline constexpr MakerColor destructive{0xFF8A80, 0xB3261E};
// The outline of a control (check box, radio button, button, text field): at least 3:1 against
// paper and canvas in either appearance, so an unticked box or an empty field can be found.
inline constexpr MakerColor controlEdge{0x7F887D, 0x707D72};
// Text and marks of a disabled control: ink faded towards paper, plainly weaker than the ink
// of an enabled one.
inline constexpr MakerColor disabledInk{0x7F887D, 0x97A197};
// The outline of the "Add city" button: its tint lightened towards the accent. In the dark the
// tint alone stands out from canvas and paper by less than 3:1; in the light the two are one.
inline constexpr MakerColor actionEdge{0x73956D, 0x386545};
} // namespace AppStyle
