#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace UpdateKit {
class UserDriver;
}

// The update driver as the agents' commands use it: the user driver that shows the updater's
// steps, the state it recorded and the actions it offers in place of the windows' buttons.
class AgentUpdateControls {
public:
    virtual ~AgentUpdateControls() = default;

    // The driver the updater shows its steps through.
    virtual UpdateKit::UserDriver& userDriver() = 0;
    // "phase", "version", "message", "can-install", "can-cancel", "can-dismiss".
    virtual nlohmann::json status() const = 0;
    // Accepts the update of that version, found or ready.
    virtual bool install(const QString& version) = 0;
    // Cancels the running check or download, or declines the pending prompt.
    virtual bool cancel() = 0;
    // Closes the open result alert.
    virtual bool dismissResult() = 0;

protected:
    AgentUpdateControls() = default;
    AgentUpdateControls(const AgentUpdateControls&) = default;
    AgentUpdateControls& operator=(const AgentUpdateControls&) = default;
};
