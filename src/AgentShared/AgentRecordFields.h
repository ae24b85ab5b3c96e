#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

// Strict reading of the channel's records: every key required with its JSON type, no null, no
// number given as text; keys a record does not know are ignored.
namespace AgentRecordFields {
// The JSON text's top-level object, or no value when the text is not JSON or not an object.
std::optional<nlohmann::json> parseObject(const std::string& text);

std::optional<std::string> string(const nlohmann::json& object, const char* key);
std::optional<bool> boolean(const nlohmann::json& object, const char* key);
// A JSON integer (never a number with a fraction or exponent) within [minimum, maximum].
std::optional<std::int64_t> integer(const nlohmann::json& object, const char* key,
                                    std::int64_t minimum, std::int64_t maximum);
std::optional<std::vector<std::string>> strings(const nlohmann::json& object, const char* key);
} // namespace AgentRecordFields
