#pragma once

#include "AgentShared/HelperExitStatus.h"

#include <string>

// What one run of the helper prints and how it exits.
struct HelperOutcome {
    HelperExitStatus status = HelperExitStatus::success;
    std::string standardOutput;
    std::string standardError;
    // The termination signal that stopped the helper, 0 for none: the helper ends by it once it
    // has printed, as its caller expects of a program it stopped.
    int endingSignal = 0;

    static HelperOutcome printed(std::string text) {
        return {HelperExitStatus::success, std::move(text) + "\n", {}};
    }
    static HelperOutcome failed(HelperExitStatus status, std::string message) {
        return {status, {}, std::move(message) + "\n"};
    }
    static HelperOutcome stopped(int signal, std::string message) {
        return {HelperExitStatus::commandFailed, {}, std::move(message) + "\n", signal};
    }
};
