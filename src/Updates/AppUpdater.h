#pragma once

#include "AgentShared/AgentResponse.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

class AgentUpdateControls;
class Defaults;
namespace UpdateKit {
class Updater;
}

// The app's one wrapper around the update framework: republishes the updater's state for the
// windows and the agents and answers the `updates` commands.
class AppUpdater : public QObject {
    Q_OBJECT
public:
    // Over the bundle at `bundlePath` and the given defaults domain, which must outlive this; the
    // updater shows its steps through `driver`.
    AppUpdater(Defaults& defaults, const QString& bundlePath,
               std::unique_ptr<AgentUpdateControls> driver, QObject* parent = nullptr);
    ~AppUpdater() override;

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool automaticallyChecksForUpdates() const { return m_automaticallyChecksForUpdates; }
    bool automaticallyDownloadsUpdates() const { return m_automaticallyDownloadsUpdates; }
    bool allowsAutomaticUpdates() const { return m_allowsAutomaticUpdates; }
    const std::optional<QDateTime>& lastUpdateCheckDate() const { return m_lastUpdateCheckDate; }
    const std::optional<QString>& startupError() const { return m_startupError; }

    void checkForUpdates();
    void setAutomaticallyChecksForUpdates(bool value);
    void setAutomaticallyDownloadsUpdates(bool value);

    // Text keys to texts and booleans ("phase", "version", "message", "can-install", "can-cancel",
    // "can-dismiss", "can-check").
    nlohmann::json agentStatus() const;
    // The answer to an update command, or no value when the vector is not one.
    std::optional<AgentResponse>
    executeAgentUpdateCommand(const std::vector<std::string>& arguments);

signals:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void automaticallyDownloadsUpdatesChanged();
    void allowsAutomaticUpdatesChanged();
    void lastUpdateCheckDateChanged();
    void startupErrorChanged();

private:
    bool m_canCheckForUpdates = false;
    bool m_automaticallyChecksForUpdates = false;
    bool m_automaticallyDownloadsUpdates = false;
    bool m_allowsAutomaticUpdates = false;
    std::optional<QDateTime> m_lastUpdateCheckDate;
    std::optional<QString> m_startupError;

    void bindUpdaterState();
    void start();
    AgentResponse statusAnswer() const;
    AgentResponse statusAnswer(nlohmann::json extra) const;
    AgentResponse checkCommand();
    AgentResponse installCommand(const std::string& version);

    std::unique_ptr<AgentUpdateControls> m_agentDriver;
    std::unique_ptr<UpdateKit::Updater> m_updater;
};
