/*
 * Replaces files atomically and clears away the temporaries that an interrupted replacement leaves
 * behind. replaceFile creates a hidden sibling, fills it, optionally syncs it, and renames it over
 * the target. isReplacementTemporary recognises that same name pattern, and
 * removeLeftoverTemporaries uses it to unlink matching regular files.
 */
#include "Platform/posix/AtomicFile.h"

#include "Platform/posix/FileDescriptor.h"
#include "Platform/posix/FullWrite.h"
#include "Platform/posix/LastError.h"
#include "Platform/posix/PrivateFolder.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace Posix {

namespace {

constexpr std::string_view temporaryInfix = ".tmp-";
constexpr std::string_view temporarySuffix = "XXXXXX";

std::string temporaryPattern(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // For "/data/notes.txt" this gives "/data/.notes.txt.tmp-XXXXXX". A path with no slash has no
    // folder part.
    return folder + "." + name + std::string(temporaryInfix) + std::string(temporarySuffix);
}

// The new file is in place either way; a failed folder sync only weakens durability.
void syncFolder(const std::string& folder) {
    const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isOpen()) {
        ::fsync(fd.get());
    }
}

std::error_code fill(int fd, std::string_view bytes, Durability durability, struct stat* written) {
    if (auto error = writeAll(fd, bytes)) {
        return error;
    }
    // The contents are synced before the rename, so after a crash the target name cannot point at
    // unwritten data.
    if (durability == Durability::crashSafe && ::fsync(fd) != 0) {
        return lastError();
    }
    if (written && ::fstat(fd, written) != 0) {
        return lastError();
    }
    return {};
}

} // namespace

std::error_code replaceFile(const std::string& path, std::string_view bytes, Durability durability,
                            struct stat* written) {
    std::string temporary = temporaryPattern(path);
    // mkostemp rewrites the six X characters in place, so temporary then holds the real name that
    // rename and unlink use.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return lastError();
    }
    std::error_code error = fill(fd, bytes, durability, written);
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0 && !error) {
        error = lastError();
    }
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = lastError();
    }
    // Any failure, the rename's included, removes the temporary.
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    // The folder sync makes the rename itself durable, so it runs only after the rename has
    // succeeded.
    if (durability == Durability::crashSafe) {
        syncFolder(parentFolder(path));
    }
    return {};
}

bool isReplacementTemporary(std::string_view name, std::string_view target) {
    // The framing is a leading dot, the infix and the six-character suffix: 1 + 5 + 6 = 12 bytes.
    // A matching name is therefore at least 13 long.
    const std::size_t framing = 1 + temporaryInfix.size() + temporarySuffix.size();
    if (name.size() <= framing || name.front() != '.')
        return false;
    // This is the part between the dot and the infix: for ".notes.txt.tmp-a1b2c3" it is
    // "notes.txt". The suffix characters themselves are not checked.
    const std::string_view named = name.substr(1, name.size() - framing);
    return name.substr(name.size() - temporarySuffix.size() - temporaryInfix.size(),
                       temporaryInfix.size()) == temporaryInfix &&
           (target.empty() || named == target);
}

std::size_t removeLeftoverTemporaries(const std::string& folder, std::string_view target) {
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), ::closedir);
    if (!directory) {
        return 0;
    }
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string path = folder + "/" + entry->d_name;
        struct stat status {};
        // lstat rather than stat, so a symbolic link named like a temporary is neither followed
        // nor removed.
        if (isReplacementTemporary(entry->d_name, target) && ::lstat(path.c_str(), &status) == 0 &&
            S_ISREG(status.st_mode) && ::unlink(path.c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
}

} // namespace Posix
