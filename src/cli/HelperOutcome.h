#pragma once

#include "AgentShared/HelperExitStatus.h"

#include <string>

// What one run of the helper prints and how it exits.
struct HelperOutcome {
    HelperExitStatus status = HelperExitStatus::success;
    std::string standardOutput;
    std::string standardError;

    static HelperOutcome printed(std::string text) {
        return {HelperExitStatus::success, std::move(text) + "\n", {}};
    }
    static HelperOutcome failed(HelperExitStatus status, std::string message) {
        return {status, {}, std::move(message) + "\n"};
    }
};
