#pragma once

#include "Platform/Environment.h"

#include <QWidget>
#include <functional>

class AccessibilitySettings;
class AgentControl;
class AppUpdater;
class Clock;
class LoginItemState;
class MakerBackground;
class QTabWidget;
class SettingsCitiesTab;
class ZoneStore;

// The settings window's content, fixed at 660 × 580: a header with the app mark and a greeting
// over the Cities, Menu bar and General tabs. The selected tab is the agent controller's
// settingsTab in both directions, so a command can switch it while the window is open. The
// login-item status is read again whenever the content is shown and the window becomes active.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    SettingsView(ZoneStore& store, Clock& clock, AppUpdater& updates, AgentControl& agents,
                 const Environment& environment, QWidget* parent = nullptr,
                 std::function<void()> quit = {});
    ~SettingsView() override;

    QTabWidget& tabs() const { return *m_tabs; }
    SettingsCitiesTab& citiesTab() const { return *m_citiesTab; }
    LoginItemState& loginState() const { return *m_login; }

    static constexpr QSize fixedSize{660, 580};

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeHeader();
    void makeTabs(ZoneStore& store, Clock& clock, AppUpdater& updates, std::function<void()> quit);
    void showSelectedTab();
    void applyColors();

    AgentControl& m_agents;
    Environment m_environment;
    AccessibilitySettings* m_accessibility;
    LoginItemState* m_login;
    MakerBackground* m_background;
    QWidget* m_header = nullptr;
    QWidget* m_divider = nullptr;
    QTabWidget* m_tabs = nullptr;
    SettingsCitiesTab* m_citiesTab = nullptr;
    QWidget* m_watchedWindow = nullptr;
};
