#pragma once

#include "AgentShared/AgentResponse.h"

#include <nlohmann/json_fwd.hpp>

namespace CommandAnswer {
// ok true with the result written by AgentJSON; "{}" when the result cannot be written.
AgentResponse success(const nlohmann::json& result);
} // namespace CommandAnswer
