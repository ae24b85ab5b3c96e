#pragma once

#include <QObject>

// In-process notifications of the app. `showSettings` asks the menu-bar label to bring the app
// forward and open the settings window; it is posted on reopen without visible windows and by the
// command `app settings`.
class AppNotifications : public QObject {
    Q_OBJECT
public:
    static AppNotifications& shared();

    void postShowSettings() { emit showSettings(); }

signals:
    void showSettings();
};
