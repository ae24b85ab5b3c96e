#include "AgentEndpoint.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* containerName = "T3QXN7WD2V.dev.tessom.quorvel.agent";
constexpr const char* channelName = "AgentControl";

// Another user's folder could be made to receive our requests and serve forged answers.
bool isOwnDirectory(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == geteuid();
}
} // namespace

namespace AgentEndpoint {

std::optional<std::string> directory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') {
        return std::nullopt;
    }
    std::string root = runtime;
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    if (!isOwnDirectory(root)) {
        return std::nullopt;
    }
    const std::string separator = root == "/" ? "" : "/";
    return root + separator + containerName + "/" + channelName;
}

} // namespace AgentEndpoint
