#pragma once

namespace HeadlessDisplay {
// Without a display (neither DISPLAY nor WAYLAND_DISPLAY), and unless a Qt platform was chosen,
// selects Qt's offscreen platform and says so on standard error. Call before the QApplication is
// made. True when it switched.
bool prepare();
} // namespace HeadlessDisplay
