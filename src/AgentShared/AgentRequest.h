#pragma once

#include <optional>
#include <string>
#include <vector>

// The content of a request file: the token read from connection.json and the argument vector.
struct AgentRequest {
    std::string token;
    std::vector<std::string> arguments;

    // Compact JSON through AgentJSON; empty when a text is not valid UTF-8.
    std::string encode() const;
    static std::optional<AgentRequest> decode(const std::string& json);
    bool operator==(const AgentRequest&) const = default;
};
