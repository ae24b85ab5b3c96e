#pragma once

#include <optional>
#include <string>

// The answer to one argument vector: `output` is compact JSON text with sorted keys; a failure's
// output is an object with the one key "error".
struct AgentResponse {
    bool ok = false;
    std::string output;

    // Compact JSON through AgentJSON; empty when a text is not valid UTF-8.
    std::string encode() const;
    static std::optional<AgentResponse> decode(const std::string& json);
    bool operator==(const AgentResponse&) const = default;
};
