#include "CommandAnswer.h"

#include "AgentShared/AgentJSON.h"

namespace CommandAnswer {

AgentResponse success(const nlohmann::json& result) {
    return AgentResponse{true, AgentJSON::serializeOrEmptyObject(result)};
}

} // namespace CommandAnswer
