#pragma once

#include <optional>
#include <string>

namespace AgentEndpoint {
// <runtime folder>/T3QXN7WD2V.dev.tessom.quorvel.agent/AgentControl, or no value when there is no
// usable runtime folder of this user (see RuntimeDirectory). Neither creates nor checks the
// AgentControl folder.
std::optional<std::string> directory();
} // namespace AgentEndpoint
