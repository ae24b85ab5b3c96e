/*
 * Deletes a directory tree depth-first without recursion. removeTree keeps the chain of folders
 * from the top to the one open now, each with its device and inode. At each level removeFiles
 * unlinks the entries that are not folders and names one subfolder to descend into. When none is
 * left, the walk climbs through "..", checks that this is the folder recorded on the way down, and
 * removes the emptied child there. The top is removed last, through the caller's `parent`.
 */
#include "Platform/posix/RemoveTree.h"

#include "Platform/posix/FileDescriptor.h"
#include "Platform/posix/LastError.h"

#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace Posix {

namespace {

FileDescriptor openFolder(int parent, const char* name) {
    return FileDescriptor(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// O_NOFOLLOW on a symlink gives ELOOP and a file gives ENOTDIR; both mean the name is removed as a
// non-folder.
bool isNoFolder(int error) {
    return error == ENOTDIR || error == ELOOP;
}

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

Identity identity(int folder) {
    struct stat status {};
    ::fstat(folder, &status);
    return {status.st_dev, status.st_ino};
}

bool isFolder(int folder, const dirent& entry) {
    // When the file system reports no type, fstatat without following links decides, so a symlink
    // to a folder always counts as a file.
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat status {};
    return ::fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(status.st_mode);
}

struct Listing {
    std::optional<std::string> firstFolder;
    std::error_code error;
};

// Removes every entry of `folder` that is not a folder; names the first folder left in it.
Listing removeFiles(int folder) {
    // A descriptor of its own, so that the listing's position is not shared with `folder`.
    FileDescriptor own = openFolder(folder, ".");
    DIR* const stream = own.isOpen() ? ::fdopendir(own.get()) : nullptr;
    if (!stream)
        return {std::nullopt, lastError()};
    // closedir now owns the descriptor and closes it.
    own.release();
    Listing listing;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // Only the first subfolder is remembered; the others are found by later listings once it
        // is gone. An entry already gone (ENOENT) is not an error.
        if (isFolder(folder, *entry)) {
            if (!listing.firstFolder)
                listing.firstFolder = name;
        } else if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
            listing.error = lastError();
            break;
        }
    }
    ::closedir(stream);
    return listing;
}

std::error_code removeEmptyFolder(int parent, const std::string& name) {
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        return lastError();
    return {};
}

} // namespace

std::error_code removeTree(int parent, const std::string& name) {
    FileDescriptor current = openFolder(parent, name.c_str());
    if (!current.isOpen()) {
        if (errno == ENOENT)
            return {};
        if (!isNoFolder(errno))
            return lastError();
        if (::unlinkat(parent, name.c_str(), 0) != 0 && errno != ENOENT)
            return lastError();
        return {};
    }
    struct Level {
        std::string name;
        Identity identity;
    };
    // From the top down to the folder open now: each one's name in the one above, and what it is.
    std::vector<Level> levels{{name, identity(current.get())}};
    while (true) {
        const Listing listing = removeFiles(current.get());
        if (listing.error)
            return listing.error;
        if (listing.firstFolder) {
            // The subfolder is reopened by name with O_NOFOLLOW, so a symlink put in its place
            // fails here and is unlinked by the next listing.
            FileDescriptor below = openFolder(current.get(), listing.firstFolder->c_str());
            if (below.isOpen()) {
                levels.push_back({*listing.firstFolder, identity(below.get())});
                current = std::move(below);
            } else if (errno != ENOENT && !isNoFolder(errno)) {
                return lastError();
            }
            // Otherwise it was removed or replaced meanwhile; the next listing sees what it is now.
            continue;
        }
        // No subfolder is left, so the current folder is empty and only its name in the folder
        // above is needed.
        const Level emptied = levels.back();
        levels.pop_back();
        // The top level has no recorded parent; it is removed through `parent` after the loop.
        if (levels.empty())
            break;
        FileDescriptor above = openFolder(current.get(), "..");
        if (!above.isOpen())
            return lastError();
        // Device and inode, not names, are compared, so a folder moved elsewhere during the walk
        // is caught.
        if (identity(above.get()) != levels.back().identity)
            return std::make_error_code(std::errc::operation_canceled);
        current = std::move(above);
        if (const std::error_code error = removeEmptyFolder(current.get(), emptied.name))
            return error;
    }
    current = FileDescriptor();
    return removeEmptyFolder(parent, name);
}

} // namespace Posix
