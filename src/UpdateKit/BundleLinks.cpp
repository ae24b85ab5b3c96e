/*
 * Walks the whole bundle and re-opens each symbolic link by its relative path beneath a descriptor
 * of the bundle root; the first link that cannot be opened that way is returned.
 */
#include "BundleLinks.h"

#include "Platform/posix/FileDescriptor.h"
#include "Platform/posix/OpenBeneath.h"

#include <fcntl.h>

namespace UpdateKit::BundleLinks {

std::optional<std::filesystem::path> firstLeaving(const std::filesystem::path& bundle) {
    namespace fs = std::filesystem;
    // With O_NOFOLLOW, a bundle path that is itself a link fails to open, and the bundle path is
    // returned.
    const Posix::FileDescriptor root(
        ::open(bundle.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::error_code error;
    fs::recursive_directory_iterator entry(bundle, error);
    if (!root.isOpen() || error)
        return bundle;
    for (; entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        if (error)
            return bundle;
        if (!entry->is_symlink(error))
            continue;
        const fs::path inside = entry->path().lexically_relative(bundle);
        // O_PATH opens a location without needing read permission on what the link reaches.
        if (!Posix::openBeneath(root.get(), inside, O_PATH, true).isOpen())
            return inside;
    }
    // A loop that ended on an error means the walk was cut short, so the bundle path is returned.
    return error ? std::optional<fs::path>(bundle) : std::nullopt;
}

} // namespace UpdateKit::BundleLinks
