/*
 * Converts a request file's content to and from JSON. decode needs a string token and an array of
 * strings for arguments, and it checks no argument limits.
 */
#include "AgentRequest.h"

#include "AgentJSON.h"
#include "AgentRecordFields.h"

#include <nlohmann/json.hpp>

std::string AgentRequest::encode() const {
    const nlohmann::json record = {{"token", token}, {"arguments", arguments}};
    // An empty result marks a request that cannot be written, for example one whose argument is
    // not valid UTF-8.
    return AgentJSON::serialize(record).value_or("");
}

std::optional<AgentRequest> AgentRequest::decode(const std::string& json) {
    using namespace AgentRecordFields;
    const auto object = parseObject(json);
    if (!object) {
        return std::nullopt;
    }
    auto token = string(*object, "token");
    auto arguments = strings(*object, "arguments");
    if (!token || !arguments) {
        return std::nullopt;
    }
    return AgentRequest{std::move(*token), std::move(*arguments)};
}
