#pragma once

#include <QString>

// What the command language asks of the app around it. The app implements it; the commands
// never reach for the app's windows or its event loop themselves.
class AppHost {
public:
    virtual ~AppHost() = default;

    // Brings the settings window forward on `tab` ("Cities", "Menu bar" or "General").
    virtual void showSettingsTab(const QString& tab) = 0;
    // The app is about to end: a launch from now on must not be handed to it, or it would be lost
    // with it. Called as soon as a quit is decided.
    virtual void quitScheduled() = 0;
    // Ends the app. Called only once the answer that asked for it has been written.
    virtual void quit() = 0;

protected:
    AppHost() = default;
    AppHost(const AppHost&) = default;
    AppHost& operator=(const AppHost&) = default;
};
