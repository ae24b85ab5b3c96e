#pragma once

#include <QString>

// How the desktop tells the app's windows apart: the desktop entry they belong to (the Wayland
// app id; on X11 the entry's StartupWMClass matches the window class "Quorvel") and the icon
// taskbars and title bars show for them, the bundle's own.
namespace DesktopIdentity {
// The app icon inside the bundle at `bundlePath`.
QString iconPath(const QString& bundlePath);
// Gives every window of the running application this identity; the QGuiApplication must exist.
void apply(const QString& bundlePath);
} // namespace DesktopIdentity
