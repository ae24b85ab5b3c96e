#include "AgentCommand.h"

#include "AgentJSON.h"

namespace AgentCommand {

AgentResponse failure(const std::string& message) {
    return AgentResponse{false, AgentJSON::serializeOrEmptyObject({{"error", message}})};
}

} // namespace AgentCommand
