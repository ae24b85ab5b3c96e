/*
 * Builds the failed response that command handlers return, with an error object as output.
 */
#include "AgentCommand.h"

#include "AgentJSON.h"

#include <nlohmann/json.hpp>

namespace AgentCommand {

AgentResponse failure(const std::string& message) {
    return AgentResponse{false, AgentJSON::serializeOrEmptyObject({{"error", message}})};
}

} // namespace AgentCommand
