#pragma once

#include "Platform/posix/FileDescriptor.h"

#include <string>

namespace Posix {

// Opens `path`, relative to the open folder `directory`, with `flags` (O_CLOEXEC is added). The
// kernel resolves it (openat2 with RESOLVE_BENEATH) and refuses any step that leaves the folder:
// "..", an absolute path, or a link, however many links lead there. With `followLinks` false no
// link is followed at all, not even one that stays inside. A closed descriptor when refused or
// failed; errno says why (EXDEV for a path that leaves, ELOOP for a link not followed).
FileDescriptor openBeneath(int directory, const std::string& path, int flags, bool followLinks);

} // namespace Posix
