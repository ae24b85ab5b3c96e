#pragma once

#include "HelperOutcome.h"
#include "Platform/posix/SignalDescriptor.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// One run of the `quorvel` helper: its own options, the argument limits, then the exchange with
// the app through the channel directory.
struct HelperInvocation {
    std::vector<std::string> arguments;
    // The channel directory; no value when there is no runtime container.
    std::optional<std::string> directory;
    std::chrono::milliseconds timeout{20000};

    // Reads the channel directory and the time limit from the environment.
    static HelperInvocation fromEnvironment(std::vector<std::string> arguments);

    // `stops` receives the termination signals that end the wait for the app.
    HelperOutcome run(Posix::SignalDescriptor& stops) const;
};
