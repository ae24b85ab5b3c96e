/*
 * Converts an answer file's content to and from JSON. decode requires a boolean ok and a string
 * output, and it leaves output as unparsed text.
 */
#include "AgentResponse.h"

#include "AgentJSON.h"
#include "AgentRecordFields.h"

#include <nlohmann/json.hpp>

std::string AgentResponse::encode() const {
    const nlohmann::json record = {{"ok", ok}, {"output", output}};
    // Output is embedded as a string, so its JSON text is escaped a second time inside the record.
    return AgentJSON::serialize(record).value_or("");
}

std::optional<AgentResponse> AgentResponse::decode(const std::string& json) {
    using namespace AgentRecordFields;
    const auto object = parseObject(json);
    if (!object) {
        return std::nullopt;
    }
    const auto ok = boolean(*object, "ok");
    auto output = string(*object, "output");
    if (!ok || !output) {
        return std::nullopt;
    }
    return AgentResponse{*ok, std::move(*output)};
}
