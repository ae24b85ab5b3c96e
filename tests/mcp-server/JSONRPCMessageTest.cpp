#include "mcp-server/JSONRPCMessage.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

using nlohmann::json;
using Reading = JSONRPCMessage::Reading;

namespace {

std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// `count` copies of `item`, as the list "p" in a message's params.
std::string listOf(const std::string& item, std::size_t count) {
    std::string text = R"({"params":{"p":[)";
    for (std::size_t n = 0; n < count; ++n) {
        text += (n == 0 ? "" : ",") + item;
    }
    return text + "]}}";
}

// Large blocks are mapped on their own and counted apart.
std::size_t heapInUse() {
    const auto heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

TEST(JSONRPCMessageTest, ReadsJSONAndRefusesWhatCannotBeHandled) {
    const struct {
        std::string text;
        Reading reading;
    } cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"ping"})", Reading::parsed},
        {R"([1,"two",{"three":null}])", Reading::parsed},
        {nested(JSONRPCMessage::maxNestingDepth), Reading::parsed},
        {nested(JSONRPCMessage::maxNestingDepth + 1), Reading::tooDeep},
        {R"({"a":)" + std::string(100000, '['), Reading::tooDeep},
        {R"({"a":1} {"b":2})", Reading::invalid},
        {R"({"a":1)", Reading::invalid},
        {"", Reading::invalid},
        {"\"\xff\"", Reading::invalid},
    };
    for (const auto& c : cases) {
        const auto message = JSONRPCMessage::parse(c.text);
        EXPECT_EQ(message.reading, c.reading) << c.text.substr(0, 80);
        if (c.reading == Reading::parsed) {
            EXPECT_EQ(message.value, json::parse(c.text)) << c.text.substr(0, 80);
        }
    }
}

// The estimate is what bounds the memory of waiting calls, so it must not fall short of what a
// parsed tree really takes, whatever its shape.
TEST(JSONRPCMessageTest, FootprintIsAtLeastTheMemoryTheTreeHolds) {
    const std::string shapes[] = {
        listOf("[]", 20000),
        listOf("{}", 20000),
        listOf("0", 20000),
        listOf(R"("")", 20000),
        listOf(R"({"a":[{}]})", 20000),
        listOf(R"("a string longer than the small string buffer")", 20000),
        listOf(nested(JSONRPCMessage::maxNestingDepth - 3), 2000),
    };
    for (const auto& text : shapes) {
        const std::size_t before = heapInUse();
        const auto tree = std::make_unique<json>(json::parse(text));
        const std::size_t held = heapInUse() - before;
        EXPECT_GE(JSONRPCMessage::footprint(*tree), held) << text.substr(0, 40);
    }
}

} // namespace
