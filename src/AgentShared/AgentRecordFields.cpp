/*
 * Reads typed fields from a parsed JSON object. Each accessor returns no value when the key is
 * absent or holds another type, so callers check every field the same way before they build a
 * record.
 */
#include "AgentRecordFields.h"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace AgentRecordFields {

namespace {
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    // Dereferenced only when found, so an absent key yields a null pointer instead of an inserted
    // null.
    return found == object.end() ? nullptr : &*found;
}
} // namespace

std::optional<nlohmann::json> parseObject(const std::string& text) {
    // Parsed without exceptions: bad text yields a discarded value, which is not an object.
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_object()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> string(const nlohmann::json& object, const char* key) {
    const auto* value = member(object, key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::optional<bool> boolean(const nlohmann::json& object, const char* key) {
    const auto* value = member(object, key);
    if (value == nullptr || !value->is_boolean()) {
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<std::int64_t> integer(const nlohmann::json& object, const char* key,
                                    std::int64_t minimum, std::int64_t maximum) {
    const auto* value = member(object, key);
    if (value == nullptr || !value->is_number_integer()) {
        return std::nullopt;
    }
    // nlohmann keeps non-negative integers unsigned; beyond the signed range none can fit.
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
        return std::nullopt;
    }
    // For example, 18446744073709551615 would otherwise come back as -1 here and could pass a
    // range that includes -1.
    const auto number = value->get<std::int64_t>();
    // Both bounds are inclusive; AgentConnection passes the int32 limits for processID.
    if (number < minimum || number > maximum) {
        return std::nullopt;
    }
    return number;
}

std::optional<std::vector<std::string>> strings(const nlohmann::json& object, const char* key) {
    const auto* value = member(object, key);
    if (value == nullptr || !value->is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> result;
    result.reserve(value->size());
    for (const auto& element : *value) {
        // One non-string element rejects the whole array, while an empty array gives an empty
        // vector.
        if (!element.is_string()) {
            return std::nullopt;
        }
        result.push_back(element.get<std::string>());
    }
    return result;
}

} // namespace AgentRecordFields
