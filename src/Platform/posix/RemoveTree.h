#pragma once

#include <string>
#include <system_error>

namespace Posix {

// Removes `name` in the open folder `parent` (or AT_FDCWD) with everything below it. The tree is
// walked by descriptor (openat, unlinkat), one folder open at a time, so no path is longer than
// one name: neither its depth nor PATH_MAX limits it, and no link is followed (a link, also one
// in `name`'s place, is removed itself). It stops at the first entry it cannot remove, and with
// operation_canceled when a folder it climbs back into is not the one it came down from
// (something moved the tree meanwhile), so it never removes outside the tree. A missing `name` is
// no error.
std::error_code removeTree(int parent, const std::string& name);

} // namespace Posix
