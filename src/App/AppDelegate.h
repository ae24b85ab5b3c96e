#pragma once

#include <functional>

// The app's answers to the desktop's questions about its life.
class AppDelegate {
public:
    // `showSettings` brings the app forward with its settings window.
    explicit AppDelegate(std::function<void()> showSettings);

    // Another launch of the app while it runs: without a visible window the settings are asked
    // for. Always handled.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // A menu-bar app: closing its last window never ends it.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }

private:
    std::function<void()> m_showSettings;
};
