/*
 * Writes nlohmann JSON values as text by hand, recursing from appendValue through arrays and
 * objects down to strings and numbers, all into one output string. Any step that meets invalid
 * UTF-8, a non-finite float, or a binary or discarded value returns false, and serialize then
 * drops the partial text.
 */
#include "AgentJSON.h"

#include "Platform/posix/UTF8.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

void appendControlEscape(std::string& out, unsigned char c) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u00";
    out += hex[c >> 4];
    out += hex[c & 0xF];
}

bool appendString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Non-ASCII bytes are copied unescaped, one whole sequence at a time, once
        // UTF8::sequenceLength accepts it; a length of 0 marks an invalid sequence and fails the
        // whole string.
        if (c >= 0x80) {
            const std::size_t length = UTF8::sequenceLength(text, i);
            if (length == 0) {
                return false;
            }
            out.append(text, i, length);
            i += length;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        // Escaping "/" is optional in JSON but part of this writer's fixed spelling.
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Other control bytes below 0x20 have no short escape; DEL (0x7F) and all printable
            // ASCII pass through as they are.
            if (c < 0x20) {
                appendControlEscape(out, c);
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
    return true;
}

template <typename Number> void appendNumber(std::string& out, Number number) {
    // 32 bytes hold any 64-bit integer (at most 20 characters) and the shortest round-trip form of
    // a double.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

bool appendValue(std::string& out, const json& value);

bool appendArray(std::string& out, const json& array) {
    out += '[';
    bool first = true;
    for (const auto& element : array) {
        if (!first) {
            out += ',';
        }
        first = false;
        if (!appendValue(out, element)) {
            return false;
        }
    }
    out += ']';
    return true;
}

// nlohmann's object keeps its keys in a std::map, so iteration is already in byte order.
bool appendObject(std::string& out, const json& object) {
    out += '{';
    bool first = true;
    for (const auto& [key, element] : object.items()) {
        if (!first) {
            out += ',';
        }
        first = false;
        if (!appendString(out, key)) {
            return false;
        }
        out += ':';
        if (!appendValue(out, element)) {
            return false;
        }
    }
    out += '}';
    return true;
}

bool appendValue(std::string& out, const json& value) {
    switch (value.type()) {
    case json::value_t::null:
        out += "null";
        return true;
    case json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return true;
    case json::value_t::number_integer:
        appendNumber(out, value.get<std::int64_t>());
        return true;
    // Values above INT64_MAX are written from uint64_t, so they keep all their digits.
    case json::value_t::number_unsigned:
        appendNumber(out, value.get<std::uint64_t>());
        return true;
    case json::value_t::number_float: {
        const double number = value.get<double>();
        if (!std::isfinite(number)) {
            return false; // JSON has no spelling for NaN or infinity
        }
        appendNumber(out, number);
        return true;
    }
    case json::value_t::string:
        return appendString(out, value.get_ref<const std::string&>());
    case json::value_t::array:
        return appendArray(out, value);
    case json::value_t::object:
        return appendObject(out, value);
    case json::value_t::binary:
    case json::value_t::discarded:
        return false;
    }
    // Only reached when the type is none of the kinds listed above.
    return false;
}

} // namespace

namespace AgentJSON {

std::optional<std::string> serialize(const nlohmann::json& value) {
    std::string out;
    // The partial text in out is discarded here and never returned.
    if (!appendValue(out, value)) {
        return std::nullopt;
    }
    return out;
}

// Used where some text must always be written, for example by AgentCommand::failure.
std::string serializeOrEmptyObject(const nlohmann::json& value) {
    return serialize(value).value_or("{}");
}

} // namespace AgentJSON
