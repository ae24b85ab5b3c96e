/*
 * Reads and writes the app's settings across the zone store, the updater and the login item.
 * report gathers them all into one JSON object. set routes a key to a choice, the free-text
 * separator or an on-off switch. On success it answers with a fresh report, so the caller sees
 * what actually took effect.
 */
#include "SettingsCommands.h"

#include "AgentShared/AgentCommand.h"
#include "CommandAnswer.h"
#include "Model/LaunchAtLogin.h"
#include "Model/ZoneStore.h"
#include "Updates/AppUpdater.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Lists each case of a choice type as its title and the raw value that set accepts.
template <typename Choices> json titledChoices(const Choices& cases) {
    json choices = json::array();
    for (const auto& choice : cases) {
        choices.push_back(
            {{"title", choice.title().toStdString()}, {"value", choice.rawValue().toStdString()}});
    }
    return choices;
}

// Only the exact lower-case words count, so "True" or "1" give no value.
std::optional<bool> parseBoolean(const std::string& value) {
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    return std::nullopt;
}

} // namespace

SettingsCommands::SettingsCommands(ZoneStore& store, AppUpdater& updates, LoginItem& loginItem)
    : m_store(store), m_updates(updates), m_loginItem(loginItem) {}

// A default nlohmann object keeps its keys sorted, so the answer lists them alphabetically
// whatever order they are written in.
AgentResponse SettingsCommands::report() const {
    // The login item's status is asked afresh for each of its two keys.
    return CommandAnswer::success({
        {"agent-access", m_store.agentAccessEnabled()},
        {"automatic-downloads-available", m_updates.allowsAutomaticUpdates()},
        {"automatic-update-checks", m_updates.automaticallyChecksForUpdates()},
        {"automatic-update-downloads", m_updates.automaticallyDownloadsUpdates()},
        {"custom-separator", m_store.customSeparator().toStdString()},
        {"formats", titledChoices(MenuBarFormat::allCases())},
        {"launch-at-login", m_loginItem.status() == LoginItem::Status::enabled},
        {"local-indicator", m_store.showsLocalMenuBarIndicator()},
        {"login-approval-required", m_loginItem.status() == LoginItem::Status::requiresApproval},
        {"separator", m_store.separator().rawValue().toStdString()},
        {"separators", titledChoices(MenuBarSeparator::allCases())},
        {"time-format", m_store.format().rawValue().toStdString()},
    });
}

template <typename Choice, typename Apply>
AgentResponse SettingsCommands::setChoice(const QString& rawValue, const char* refusal,
                                          Apply apply) {
    // An unknown raw value changes nothing and answers with the refusal given by the caller.
    const auto choice = Choice::fromRawValue(rawValue);
    if (!choice)
        return AgentCommand::failure(refusal);
    apply(*choice);
    return report();
}

AgentResponse SettingsCommands::set(const std::string& key, const std::string& value) {
    const QString text = QString::fromStdString(value);
    if (key == "time-format") {
        return setChoice<MenuBarFormat>(
            text, "Unknown format. Run settings get.",
            [this](MenuBarFormat format) { m_store.setFormat(format); });
    }
    if (key == "separator") {
        return setChoice<MenuBarSeparator>(
            text, "Unknown separator. Run settings get.",
            [this](MenuBarSeparator separator) { m_store.setSeparator(separator); });
    }
    if (key == "custom-separator") {
        // Any text is accepted once flattened to one line. The custom text is stored first, so the
        // separator is switched to it only once its text is in place.
        m_store.setCustomSeparator(MenuBarSeparator::singleLine(text));
        m_store.setSeparator(MenuBarSeparator::custom);
        return report();
    }
    // The value is parsed before the key is looked up, so an unknown key with a value like "blue"
    // is refused as not true or false, not as an unknown setting.
    const auto on = parseBoolean(value);
    if (!on)
        return AgentCommand::failure("Value must be true or false.");
    if (auto refusal = setSwitch(key, *on))
        return *refusal;
    return report();
}

std::optional<AgentResponse> SettingsCommands::setSwitch(const std::string& key, bool on) {
    if (key == "local-indicator") {
        m_store.setShowsLocalMenuBarIndicator(on);
    } else if (key == "agent-access") {
        m_store.setAgentAccessEnabled(on);
    } else if (key == "launch-at-login") {
        // A change the system refuses answers with this failure instead of a report.
        if (!LaunchAtLogin::setEnabled(on, m_loginItem))
            return AgentCommand::failure(
                "The system could not change the login item. Open Settings.");
    } else if (key == "automatic-update-checks") {
        m_updates.setAutomaticallyChecksForUpdates(on);
    } else if (key == "automatic-update-downloads") {
        // Turning downloads on needs automatic updates to be allowed first; turning them off is
        // never blocked here.
        if (on && !m_updates.allowsAutomaticUpdates())
            return AgentCommand::failure(
                "Enable automatic update checks before enabling downloads.");
        m_updates.setAutomaticallyDownloadsUpdates(on);
    } else {
        return AgentCommand::failure("Unknown setting. Run --help.");
    }
    // No value tells set to answer with the report.
    return std::nullopt;
}
