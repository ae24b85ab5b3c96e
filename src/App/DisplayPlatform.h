#pragma once

#include <QApplication>
#include <QString>
#include <functional>
#include <memory>

// The Qt platform the app's windows use, chosen before the QApplication is made: Qt aborts when
// the platform it tries cannot be reached, and the app must run (and serve its command channel)
// whatever the session offers. An X server that answers is preferred, XWayland included: there
// the app can place its windows, keep the strip above and show it without taking the focus.
// Else the Wayland compositor; else the offscreen platform, said in one line on standard error.
namespace DisplayPlatform {

// What the environment asks for: QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY.
struct Session {
    QString requested;
    QString display;
    QString waylandDisplay;
};

// What the machine offers, asked only when needed.
struct Probes {
    // The X server DISPLAY names accepts a client.
    std::function<bool()> xServerAnswers;
    // The compositor's socket WAYLAND_DISPLAY names accepts a connection.
    std::function<bool()> compositorAnswers;
    // A Qt platform plugin with this key is installed.
    std::function<bool(const QString& key)> pluginInstalled;
};

struct Choice {
    // The value of QT_QPA_PLATFORM while the QApplication is made.
    QString platform;
    // Why the session's display is not used; empty when it is.
    QString note;
};

Choice choose(const Session& session, const Probes& probes);

Session currentSession();
Probes systemProbes();

// The running application's windows are X11 windows of a Wayland session (XWayland), whose
// compositor may place and focus managed X11 windows as it likes (sway, weston do).
bool isXWayland();
// The compositor, not the app, decides whether a new window takes the keyboard focus (native
// Wayland): a window that must not take it is shown only when the user asks for it.
bool showsWindowsWithoutFocus();

// Chooses, says the note, and makes the application on that platform. Programs the app starts
// later get the environment as it was, so their own choice is theirs.
std::unique_ptr<QApplication> makeApplication(int& argc, char** argv);

} // namespace DisplayPlatform
