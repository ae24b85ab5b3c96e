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

    // A new launch token: two fresh upper-case UUID texts joined, 72 characters.
    static std::string makeToken();

    // Compact JSON through AgentJSON; empty when a text is not valid UTF-8.
    std::string encode() const;
    static std::optional<AgentConnection> decode(const std::string& json);
    bool operator==(const AgentConnection&) const = default;
};
