#pragma once

#include "AgentShared/AgentConnection.h"
#include "HelperOutcome.h"

#include <chrono>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// Carries one argument vector to the running app through the channel directory and turns its
// answer, or the reason there is none, into what the helper prints.
class ChannelExchange {
public:
    ChannelExchange(std::string directory, std::chrono::milliseconds timeout);

    HelperOutcome send(const std::vector<std::string>& arguments) const;

private:
    std::optional<HelperOutcome> checkAppRunning(const std::optional<AgentConnection>& connection,
                                                 std::error_code readError) const;
    HelperOutcome awaitAnswer(class DirectoryWatch& watch, const std::string& baseName) const;
    std::string path(const std::string& name) const { return directory_ + "/" + name; }

    std::string directory_;
    std::chrono::milliseconds timeout_;
};
