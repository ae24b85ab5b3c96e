/*
 * Picks the runtime folder. `resolve` tries the configured value first, then the fallback under
 * the given root, and accepts each only when `usable` approves it. `path` feeds `resolve` from the
 * environment.
 */
#include "Platform/posix/RuntimeDirectory.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace RuntimeDirectory {

namespace {

std::optional<std::string> usable(std::string folder) {
    if (folder.empty() || folder.front() != '/') {
        return std::nullopt;
    }
    // Trailing slashes are dropped, so "/run/user/1000/" is returned as "/run/user/1000"; a lone
    // "/" stays.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return std::nullopt;
    }
    return folder;
}

} // namespace

std::optional<std::string> resolve(const char* configured, const std::string& fallbackRoot) {
    if (configured != nullptr) {
        if (auto folder = usable(configured)) {
            return folder;
        }
    }
    return usable(fallback(fallbackRoot));
}

std::string fallback(const std::string& fallbackRoot) {
    return fallbackRoot + "/" + std::to_string(::geteuid());
}

std::optional<std::string> path() {
    return resolve(std::getenv("XDG_RUNTIME_DIR"), standardFallbackRoot);
}

} // namespace RuntimeDirectory
