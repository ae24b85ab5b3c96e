#pragma once

#include "AgentShared/AgentConnection.h"
#include "HelperOutcome.h"
#include "Platform/posix/FileDescriptor.h"
#include "Platform/posix/SignalDescriptor.h"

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

    HelperOutcome send(const std::vector<std::string>& arguments,
                       Posix::SignalDescriptor& stops) const;

private:
    // Refuses when no app runs; otherwise opens `app` on the process the record names.
    std::optional<HelperOutcome> checkAppRunning(const std::optional<AgentConnection>& connection,
                                                 std::error_code readError,
                                                 Posix::FileDescriptor& app) const;
    std::string path(const std::string& name) const { return directory_ + "/" + name; }

    std::string directory_;
    std::chrono::milliseconds timeout_;
};
