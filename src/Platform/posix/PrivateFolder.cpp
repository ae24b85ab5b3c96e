/*
 * Creates folders of mode 0700 and checks existing ones. makePrivateFolder trims trailing slashes,
 * lets createMissing build the missing ancestors from the top down through makeNewPrivateFolder,
 * then stats the result and lets checkExisting require a directory owned by the effective user,
 * forcing its mode if asked. A folder that another process creates first (EEXIST) counts as
 * success, and the final check still judges what is there.
 */
#include "Platform/posix/PrivateFolder.h"

#include "Platform/posix/LastError.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Posix {

namespace {

constexpr mode_t privateMode = 0700;

// Type is checked before owner, so another user's file reports ENOTDIR; chmod runs only when the
// permission bits differ.
std::error_code checkExisting(const std::string& path, const struct stat& status,
                              ExistingFolder existing) {
    if (!S_ISDIR(status.st_mode)) {
        return std::make_error_code(std::errc::not_a_directory);
    }
    if (status.st_uid != ::geteuid()) {
        return std::make_error_code(std::errc::operation_not_permitted);
    }
    if (existing == ExistingFolder::makePrivate && (status.st_mode & 07777) != privateMode &&
        ::chmod(path.c_str(), privateMode) != 0) {
        return lastError();
    }
    return {};
}

std::error_code createMissing(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        return S_ISDIR(status.st_mode) ? std::error_code()
                                       : std::make_error_code(std::errc::not_a_directory);
    }
    const std::string parent = parentFolder(path);
    // The root's parent is itself, so the recursion stops at "/"; for a relative name the chain
    // ends at ".", which stat finds.
    if (parent != path) {
        if (auto error = createMissing(parent)) {
            return error;
        }
    }
    const auto error = makeNewPrivateFolder(path);
    return error == std::errc::file_exists ? std::error_code() : error;
}

} // namespace

std::string parentFolder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::error_code makeNewPrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), privateMode) != 0) {
        return lastError();
    }
    // mkdir's mode passes through the umask; a new folder must be exactly private.
    return ::chmod(path.c_str(), privateMode) == 0 ? std::error_code() : lastError();
}

std::error_code makePrivateFolder(const std::string& path, ExistingFolder existing) {
    std::string folder = path;
    // Keeps a lone "/" but turns "a/b//" into "a/b", so parentFolder sees the real last name.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (auto error = createMissing(folder)) {
        return error;
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return lastError();
    }
    return checkExisting(folder, status, existing);
}

} // namespace Posix
