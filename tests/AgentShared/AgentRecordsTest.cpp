/*
 * Tests the agent's wire records (request, response, connection) and the failure response built by
 * AgentCommand. A decode succeeds only when every key of the record is present with exactly its
 * type, while extra keys are ignored. Encoding gives compact JSON with sorted keys and decodes
 * back to an equal record. Connection tokens are two upper-case UUIDs that differ on each call.
 */
#include "AgentShared/AgentCommand.h"
#include "AgentShared/AgentConnection.h"
#include "AgentShared/AgentRequest.h"
#include "AgentShared/AgentResponse.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

struct DecodeCase {
    const char* name;
    // Wraps each decoder as "did it give a value", so one table can mix all three record types.
    std::function<bool(const std::string&)> decodes;
    std::string json;
    bool accepted;
};

const auto request = [](const std::string& j) { return AgentRequest::decode(j).has_value(); };
const auto response = [](const std::string& j) { return AgentResponse::decode(j).has_value(); };
const auto connection = [](const std::string& j) { return AgentConnection::decode(j).has_value(); };

std::string connectionWith(const std::string& version, const std::string& processID) {
    // Only the version and processID text vary, so each case tests just the number rules for those
    // two keys.
    return R"({"version":)" + version + R"(,"processID":)" + processID +
           R"(,"appPath":"/a","token":"t"})";
}

// processID is accepted only within the int32 range: 2147483647 passes and 2147483648 fails.
// version must be an integer literal, so "1.0" and "1e0" are refused even though each equals 1,
// and 9223372036854775808, one past the int64 maximum, is refused too.
const DecodeCase decodeCases[] = {
    {"request plain", request, R"({"token":"t","arguments":["status"]})", true},
    {"request extra key", request, R"({"comment":"hi","arguments":["a"],"token":"t"})", true},
    {"request empty arguments", request, R"({"token":"t","arguments":[]})", true},
    {"request number argument", request, R"({"token":"t","arguments":["a",1]})", false},
    {"request null argument", request, R"({"token":"t","arguments":[null]})", false},
    {"request without token", request, R"({"arguments":["a"]})", false},
    {"request null token", request, R"({"token":null,"arguments":["a"]})", false},
    {"request arguments as text", request, R"({"token":"t","arguments":"a"})", false},
    {"request top-level array", request, R"([{"token":"t","arguments":[]}])", false},
    {"request not JSON", request, R"({"token":"t","arguments":[])", false},
    {"request empty text", request, "", false},
    {"request escaped slash", request, R"({"token":"a\/b","arguments":["\u00e9"]})", true},
    {"response ok", response, R"({"output":"{}","ok":true})", true},
    {"response ok as text", response, R"({"ok":"true","output":"{}"})", false},
    {"response ok as number", response, R"({"ok":1,"output":"{}"})", false},
    {"response output as object", response, R"({"ok":true,"output":{}})", false},
    {"response without output", response, R"({"ok":false})", false},
    {"connection plain", connection, connectionWith(R"(1)", R"(42)"), true},
    {"connection negative pid", connection, connectionWith(R"(1)", R"(-2147483648)"), true},
    {"connection largest pid", connection, connectionWith(R"(1)", R"(2147483647)"), true},
    {"connection pid over int32", connection, connectionWith(R"(1)", R"(2147483648)"), false},
    {"connection pid under int32", connection, connectionWith(R"(1)", R"(-2147483649)"), false},
    {"connection pid as text", connection, connectionWith(R"(1)", R"("42")"), false},
    {"connection pid with fraction", connection, connectionWith(R"(1)", R"(42.5)"), false},
    {"connection version 1.0", connection, connectionWith(R"(1.0)", R"(42)"), false},
    {"connection version exponent", connection, connectionWith(R"(1e0)", R"(42)"), false},
    {"connection version over int64", connection, connectionWith(R"(9223372036854775808)", R"(42)"),
     false},
    {"connection without appPath", connection, R"({"version":1,"processID":42,"token":"t"})",
     false},
};

TEST(AgentRecords, DecodesOnlyRecordsWithEveryKeyOfItsType) {
    for (const auto& c : decodeCases) {
        EXPECT_EQ(c.decodes(c.json), c.accepted) << c.name << ": " << c.json;
    }
}

TEST(AgentRecords, EncodedRecordsDecodeToTheSameValue) {
    // A negative process ID and a non-ASCII path must survive a round trip unchanged.
    const AgentConnection record{1, -7, "/opt/Quorvel.app/été", AgentConnection::makeToken()};
    EXPECT_EQ(AgentConnection::decode(record.encode()), record);
    // An empty argument, quotes, a slash and a newline must each come back exactly.
    const AgentRequest sent{"token", {"cities", "add", "", "--nickname", "a/\"b\"\n"}};
    EXPECT_EQ(AgentRequest::decode(sent.encode()), sent);
    const AgentResponse answer{true, R"({"a":"\/"})"};
    EXPECT_EQ(AgentResponse::decode(answer.encode()), answer);
}

TEST(AgentRecords, EncodingIsCompactWithSortedKeys) {
    // The keys come out as appPath, processID, token, version, and each slash in the path is
    // written as \/.
    EXPECT_EQ((AgentConnection{1, 42, "/a/b", "T"}.encode()),
              R"({"appPath":"\/a\/b","processID":42,"token":"T","version":1})");
    EXPECT_EQ((AgentRequest{"T", {"x"}}.encode()), R"({"arguments":["x"],"token":"T"})");
}

TEST(AgentRecords, EncodingTextThatIsNotUTF8GivesNothing) {
    // A request that cannot be encoded gives an empty string, not partial JSON.
    EXPECT_EQ((AgentRequest{"T", {"\xff"}}.encode()), "");
}

TEST(AgentRecords, TokensAreTwoUpperCaseUUIDsAndDifferEachTime) {
    const std::string token = AgentConnection::makeToken();
    // 72 is two 36-character UUIDs joined with nothing between, so index 36 + 8 is the first
    // hyphen of the second UUID.
    ASSERT_EQ(token.size(), 72u);
    EXPECT_EQ(token.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
    EXPECT_EQ(token[36 + 8], '-');
    // Two calls in a row must differ, so tokens cannot be predicted from an earlier one.
    EXPECT_NE(token, AgentConnection::makeToken());
}

TEST(AgentCommandFailure, MessageSurvivesBothLevelsOfEscaping) {
    const std::string message = R"(Say "hi" to a/b \ now)";
    const auto failure = AgentCommand::failure(message);
    EXPECT_FALSE(failure.ok);
    // output is itself JSON text: the quotes and the backslash are escaped, and the slash is
    // written as \/.
    EXPECT_EQ(failure.output, R"({"error":"Say \"hi\" to a\/b \\ now"})");

    // The encoded response escapes output a second time as a string value, so the message is
    // recovered only after two parses.
    const auto file = nlohmann::json::parse(failure.encode());
    EXPECT_EQ(file["ok"], false);
    const auto output = nlohmann::json::parse(file["output"].get<std::string>());
    EXPECT_EQ(output["error"], message);
}

TEST(AgentCommandFailure, MessageThatIsNotUTF8GivesEmptyObject) {
    // "\xc3" starts a two-byte sequence that never ends, so the message is not UTF-8; output falls
    // back to "{}" while ok stays false.
    const auto failure = AgentCommand::failure("bad \xc3");
    EXPECT_FALSE(failure.ok);
    EXPECT_EQ(failure.output, "{}");
}

} // namespace
