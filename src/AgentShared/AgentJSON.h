#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// The one JSON writer of every answer: compact, object keys sorted, "/" written as "\/", other
// characters escaped as JSON requires, non-ASCII as UTF-8. No value when the JSON holds text that
// is not valid UTF-8.
namespace AgentJSON {
std::optional<std::string> serialize(const nlohmann::json& value);
// serialize(value), or the empty object "{}" when that gives no value.
std::string serializeOrEmptyObject(const nlohmann::json& value);
} // namespace AgentJSON
