#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

// One argument of one tool, built with designated initialisers. `type` is a JSON Schema type
// word: "string", "boolean" or "number". `maxBytes` limits a string's UTF-8 length and is
// carried for every type; `choices` is only meaningful for strings, and empty means any value.
struct MCPArgument {
    // Every member has a default, so a table names only what differs from it.
    std::string name{};
    std::string type{};
    bool required = false;
    std::vector<std::string> choices{};
    std::size_t maxBytes = 4096;
    std::string description{};

    // The argument's entry in the input schema's "properties".
    nlohmann::json schema() const;
    // Throws MCPProtocolError when `value`, present under this argument's name, is not acceptable.
    void check(const nlohmann::json& value) const;

    bool operator==(const MCPArgument&) const = default;
};
