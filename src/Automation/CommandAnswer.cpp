/*
 * Wraps any JSON result as a successful answer, written as text by AgentJSON.
 */
#include "CommandAnswer.h"

#include "AgentShared/AgentJSON.h"

#include <nlohmann/json.hpp>

namespace CommandAnswer {

AgentResponse success(const nlohmann::json& result) {
    return AgentResponse{true, AgentJSON::serializeOrEmptyObject(result)};
}

} // namespace CommandAnswer
