#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The content of connection.json, written by the app once per launch.
struct AgentConnection {
    std::int64_t version = 1;
    std::int32_t processID = 0;
    std::string appPath;
    std::string token;

    std::string encode() const;
    static std::optional<AgentConnection> decode(const std::string& json);
    bool operator==(const AgentConnection&) const = default;
};
