#pragma once

#include "AgentResponse.h"

#include <string>

namespace AgentCommand {
// ok false, output {"error": message} written by AgentJSON; "{}" when that fails.
AgentResponse failure(const std::string& message);
} // namespace AgentCommand
