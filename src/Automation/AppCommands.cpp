/*
 * Implements the app-level agent commands against the store and the AppHost. status reports the
 * access switch, the recovery state and the version. quit answers at once and ends the app after a
 * short delay. openSettings shows a named settings tab, or the first one when none is given.
 */
#include "AppCommands.h"

#include "AppHost.h"
#include "CommandAnswer.h"
#include "Model/ZoneStore.h"

#include <QTimer>
#include <array>
#include <nlohmann/json.hpp>

namespace {
// isSettingsTab compares with these exact strings, case and spaces included; the first is
// openSettings' default.
constexpr std::array<const char*, 3> settingsTabs = {"Cities", "Menu bar", "General"};
constexpr int quitDelayMs = 300;
} // namespace

AppCommands::AppCommands(ZoneStore& store, AppHost& host, QString version)
    : m_store(store), m_host(host), m_version(std::move(version)) {}

bool AppCommands::isSettingsTab(const std::string& word) {
    for (const char* tab : settingsTabs) {
        if (word == tab)
            return true;
    }
    return false;
}

AgentResponse AppCommands::status() const {
    return CommandAnswer::success({
        {"agentAccess", m_store.agentAccessEnabled()},
        {"app", "Quorvel"},
        {"storageRecoveryRequired", m_store.needsStorageRecovery()},
        {"version", m_version.toStdString()},
    });
}

AgentResponse AppCommands::quit() {
    // The controller writes this answer before control returns to the event loop, so the
    // response file exists by the time the timer ends the app.
    m_host.quitScheduled();
    // m_pendingQuit is the timer's context object, so the quit is dropped if it is destroyed
    // before the delay runs out.
    QTimer::singleShot(quitDelayMs, &m_pendingQuit, [host = &m_host] { host->quit(); });
    return CommandAnswer::success({{"accepted", true}, {"action", "quit"}});
}

AgentResponse AppCommands::openSettings(const std::optional<std::string>& tab) {
    m_host.showSettingsTab(QString::fromStdString(tab.value_or(settingsTabs.front())));
    nlohmann::json result = {{"opened", "settings"}};
    // The tab appears in the result only when it was asked for, even though the first tab is
    // opened without one.
    if (tab)
        result["tab"] = *tab;
    return CommandAnswer::success(result);
}
