#pragma once

#include "mcp-server/CallCancellation.h"

#include <string>
#include <vector>

// Carries out one argument vector and reports the answer. Never throws: every failure is a
// result with `success` false and a message.
class OperationExecutor {
public:
    struct Result {
        bool success = false;
        std::string text;

        bool operator==(const Result&) const = default;
    };

    virtual ~OperationExecutor() = default;

    // Blocks until the operation has ended; concurrent calls run one after the other. A call that
    // was withdrawn or cancelled before it started is answered at once without running, and a
    // cancelled one is stopped.
    virtual Result execute(const std::vector<std::string>& arguments,
                           const CallCancellation& call = CallCancellation::none()) = 0;
};
