/*
 * Builds the channel directory path under the user's runtime folder.
 */
#include "AgentEndpoint.h"

#include "Platform/posix/RuntimeDirectory.h"

namespace {
constexpr const char* containerName = "T3QXN7WD2V.dev.tessom.quorvel.agent";
constexpr const char* channelName = "AgentControl";
} // namespace

namespace AgentEndpoint {

std::optional<std::string> directory() {
    const auto runtime = RuntimeDirectory::path();
    if (!runtime) {
        return std::nullopt;
    }
    // With a runtime folder of "/" this keeps the path from starting with a doubled slash.
    const std::string separator = *runtime == "/" ? "" : "/";
    return *runtime + separator + containerName + "/" + channelName;
}

} // namespace AgentEndpoint
