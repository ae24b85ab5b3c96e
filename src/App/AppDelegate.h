#pragma once

// The app's answers to the desktop's questions about its life.
class AppDelegate {
public:
    // Another launch of the app while it runs: without a visible window the settings are asked
    // for. Always handled.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // A menu-bar app: closing its last window never ends it.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
};
