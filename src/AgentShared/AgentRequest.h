#pragma once

#include <optional>
#include <string>
#include <vector>

// The content of a request file: the token read from connection.json and the argument vector.
struct AgentRequest {
    std::string token;
    std::vector<std::string> arguments;

    std::string encode() const;
    static std::optional<AgentRequest> decode(const std::string& json);
    bool operator==(const AgentRequest&) const = default;
};
