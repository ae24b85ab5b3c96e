#pragma once

#include "AgentShared/AgentRequest.h"

#include <optional>
#include <string>

namespace ChannelRequestFile {
// The request in the file at `path`, or no value when it must be dropped unanswered: not the
// user's own regular file (links are not followed), empty, over the size limit, unreadable or
// undecodable.
std::optional<AgentRequest> read(const std::string& path);
} // namespace ChannelRequestFile
