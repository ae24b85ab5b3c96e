#include "mcp-server/JSONRPCMessage.h"

#include <string>

namespace {

using nlohmann::json;

// What a value costs beyond its text, with room to spare: the value itself, the container or
// string it owns with the allocator's overhead, and the slack of a growing array. An object's key
// costs as much again (its map node and the key's string).
constexpr std::size_t bytesPerValue = 128;

// Sees the whole text once, keeping only the depth: the callback form of the library's parser
// looks at the parent container again at every closing object, which costs time in the square of
// the object count.
class DepthCheck {
public:
    bool tooDeep = false;

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const json::string_t&) { return true; }
    bool string(json::string_t&) { return true; }
    bool binary(json::binary_t&) { return true; }
    bool key(json::string_t&) { return true; }
    bool start_object(std::size_t) { return open(); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

private:
    bool open() {
        tooDeep = ++depth_ > JSONRPCMessage::maxNestingDepth;
        return !tooDeep;
    }
    bool close() {
        --depth_;
        return true;
    }

    int depth_ = 0;
};

} // namespace

JSONRPCMessage JSONRPCMessage::parse(std::string_view text) {
    DepthCheck check;
    if (!json::sax_parse(text.begin(), text.end(), &check)) {
        return {check.tooDeep ? Reading::tooDeep : Reading::invalid, {}};
    }
    JSONRPCMessage message{Reading::parsed, json::parse(text.begin(), text.end(), nullptr, false)};
    if (message.value.is_discarded()) {
        message.reading = Reading::invalid;
    }
    return message;
}

std::size_t JSONRPCMessage::footprint(const json& value) {
    std::size_t bytes = bytesPerValue;
    if (value.is_string()) {
        bytes += value.get_ref<const json::string_t&>().size();
    } else if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            bytes += bytesPerValue + key.size() + footprint(member);
        }
    } else if (value.is_array()) {
        for (const auto& element : value) {
            bytes += footprint(element);
        }
    }
    return bytes;
}
