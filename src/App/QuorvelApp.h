#pragma once

#include "AppDelegate.h"
#include "Automation/AppHost.h"
#include "Platform/Environment.h"
#include "StatusMenu.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class AgentControl;
class AppUpdater;
class Clock;
class DefaultsFile;
class AccessibilitySettings;
class DesktopSettings;
class LogindWake;
class MenuBarLabel;
class MenuBarWindow;
class SettingsWindow;
class StatusItemHost;
class SystemEvents;
class SystemTray;
class Workspace;
class ZoneStore;
class QWidget;

// The running app: makes the long-lived objects in start-up order and keeps them for the life of
// the process, shows the status item and opens the two windows on request. It is the host the
// command language acts on.
class QuorvelApp : public QObject, public AppHost {
    Q_OBJECT
public:
    QuorvelApp();
    ~QuorvelApp() override;

    // The program: the QApplication, the single-instance hand-over and the event loop.
    static int run(int argc, char** argv);

    // Made the first time it is read, which is while the scenes are built.
    Clock& clock();
    ZoneStore& store() { return *m_store; }

    // Brings the app forward with its settings window: what the list's and the status menu's
    // Settings…, the launch argument, a reopen without visible windows and `app settings` ask for.
    void openSettings();
    void showSettingsTab(const QString& tab) override;
    void quitScheduled() override;
    void quit() override;
    // Another launch handed its arguments over.
    void reopen(const QStringList& arguments);

signals:
    // A quit is decided and comes shortly.
    void quitting();

private:
    static std::unique_ptr<ZoneStore> makeStore(DefaultsFile& defaults);

    // The software-update wrapper and then the command channel, made and started in that order.
    void startAgentServices();
    void buildScenes();
    QWidget* makeCityList();
    // The window content under the banner that tells when the settings cannot be saved.
    QWidget* withSettingsFileBanner(QWidget* content);
    void applyClockCadence();
    QString iconThemePath() const;
    void runCommand(StatusMenuCommand command);
    // A quit chosen in the app's own windows or menu: decided now, ended through `connection`.
    void beginQuit(Qt::ConnectionType connection);
    bool hasVisibleWindows() const;
    void bringWindowsForward();

    AppDelegate m_delegate;
    std::unique_ptr<DesktopSettings> m_desktop;
    std::unique_ptr<Workspace> m_workspace;
    // What the app's objects are given of the world outside: the bundle it runs from, its login
    // item, the desktop's settings, handlers and location service.
    Environment m_environment;
    std::unique_ptr<AccessibilitySettings> m_accessibility;
    std::unique_ptr<DefaultsFile> m_defaults;
    std::unique_ptr<ZoneStore> m_store;
    std::unique_ptr<AppUpdater> m_updates;
    std::unique_ptr<AgentControl> m_agents;
    std::unique_ptr<SystemEvents> m_systemEvents;
    std::unique_ptr<LogindWake> m_wake;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<MenuBarWindow> m_menuBarWindow;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    std::unique_ptr<MenuBarLabel> m_label;
    std::unique_ptr<SystemTray> m_tray;
    std::unique_ptr<StatusItemHost> m_statusItem;
};
