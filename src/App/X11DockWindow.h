#pragma once

#include <QRect>

class QWindow;

// What the strip needs of X11 beyond what Qt offers: whether the desktop publishes its free area,
// and reserving the strip's place at the top edge the way panels reserve theirs. Each does nothing
// where the app's windows are not X11 windows.
namespace X11DockWindow {

// The window manager publishes the area windows may cover (_NET_WORKAREA on the root window).
// XWayland compositors (weston, sway) do not: Qt then takes the whole screen as free.
bool workAreaKnown();

// Asks the window manager to keep `window`'s place, given in the root window's pixels, out of the
// area other windows may cover (_NET_WM_STRUT_PARTIAL, and _NET_WM_STRUT for older ones), so that
// a maximised window's title bar lies below it. The place is reserved from the top edge of the
// root window down to the window's lower edge, across the window's width only.
void reserveTop(QWindow& window, const QRect& place);

// Makes `window` one that takes no input focus in the sense of the window-management conventions
// (no WM_TAKE_FOCUS among its protocols, beside the input hint Qt already clears), so that a
// window manager that focuses every new window it can leaves it alone. Before the window is shown.
void refuseFocus(QWindow& window);

} // namespace X11DockWindow
