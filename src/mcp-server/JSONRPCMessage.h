#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

// One line of input read as JSON, in time linear in its length whatever its shape, and refused
// when its containers nest deeper than the rest of the server can handle.
struct JSONRPCMessage {
    // Deeper input is refused before it becomes a tree: copying, comparing or writing JSON
    // recurses, and a few megabytes of "[" would overflow the stack.
    static constexpr int maxNestingDepth = 64;

    enum class Reading { parsed, invalid, tooDeep };

    Reading reading = Reading::invalid;
    // The message, when parsed.
    nlohmann::json value;

    static JSONRPCMessage parse(std::string_view text);

    // What a tree of at most `maxNestingDepth` levels holds in memory, estimated from above: its
    // text can be many times smaller ("[]" becomes a value and a vector of its own), so limits on
    // what is kept count this instead.
    static std::size_t footprint(const nlohmann::json& value);
};
