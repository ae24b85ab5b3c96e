#pragma once

#include "Platform/Environment.h"
#include "SettingsForm.h"

#include <QLocale>
#include <functional>

class AgentControl;
class AppUpdater;
class LoginItemState;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFormLayout;
class QLabel;
class QPushButton;
class ZoneStore;

// The settings' General tab: appearance, the agent section, launch at login, the update switches,
// About and Quit. It keeps no state of its own; every control shows the store, the updater or the
// login-item state and follows their changes.
class SettingsGeneralTab : public SettingsForm {
    Q_OBJECT
public:
    // `quit` ends the app; by default the application quits at once.
    SettingsGeneralTab(ZoneStore& store, AppUpdater& updates, AgentControl& agents,
                       LoginItemState& login, const Environment& environment,
                       std::function<void()> quit = {}, QWidget* parent = nullptr);

    // The date of the last update check, in `locale` and the local time zone: the abbreviated
    // date and the short time without seconds, such as "16 Dec 2026, 22:46".
    static QString lastCheckedText(const QDateTime& date, const QLocale& locale = QLocale());

private:
    void buildAppearanceSection();
    void buildAgentSection();
    void buildStartupSection();
    void buildUpdatesSection();
    QCheckBox* addUpdateSwitch(const QString& title, const QString& name,
                               std::function<void(bool)> flip);
    void buildAboutSection();
    void buildQuitSection();
    void showAppearance();
    void showLoginState();
    void showUpdateState();

    ZoneStore& m_store;
    AppUpdater& m_updates;
    AgentControl& m_agents;
    LoginItemState& m_login;
    Environment m_environment;
    std::function<void()> m_quit;

    QButtonGroup* m_appearance = nullptr;
    QCheckBox* m_launchAtLogin = nullptr;
    QLabel* m_approvalNote = nullptr;
    QLabel* m_launchError = nullptr;
    QFormLayout* m_startupSection = nullptr;
    QFormLayout* m_updatesSection = nullptr;
    QCheckBox* m_automaticChecks = nullptr;
    QCheckBox* m_automaticDownloads = nullptr;
    QPushButton* m_checkForUpdates = nullptr;
    QLabel* m_lastChecked = nullptr;
    QLabel* m_startupError = nullptr;
};
