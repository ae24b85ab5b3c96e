#pragma once

#include <string>
#include <system_error>

namespace Posix {

// What to do with the folder itself when it already exists.
enum class ExistingFolder {
    keepMode,    // leave its permissions as the user set them
    makePrivate, // set them to 0700
};

// Creates `path` and any missing parent with mode 0700 (whatever the umask). The folder must end
// up a directory owned by the effective user: a file in its place (ENOTDIR) or another user's
// folder (EPERM) is refused, since whatever we put there would be theirs to read or replace.
std::error_code makePrivateFolder(const std::string& path,
                                  ExistingFolder existing = ExistingFolder::keepMode);

// Creates exactly one new folder of mode 0700 (whatever the umask): EEXIST when something is
// already there, ENOENT when its parent is missing.
std::error_code makeNewPrivateFolder(const std::string& path);

// The folder holding `path` ("." for a bare name, "/" for a name in the root).
std::string parentFolder(const std::string& path);

} // namespace Posix
