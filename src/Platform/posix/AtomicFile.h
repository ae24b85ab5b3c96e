#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

namespace Posix {

enum class Durability {
    // The rename alone is atomic for readers; files that only matter while the writer runs.
    visibleOnly,
    // The file and then its folder are synced, so the new content also survives a crash.
    crashSafe,
};

// Makes the file at `path` hold `bytes`, so that readers and a crash only ever see the old or the
// new file: the bytes go to a hidden sibling ".<name>.tmp-XXXXXX" (mode 0600 from the start) that
// is renamed over the target. On failure the target is untouched and no sibling is left.
// `written` (when given) receives the new file's status, taken before it becomes visible so that
// no other writer's file is mistaken for it. The folder must exist.
std::error_code replaceFile(const std::string& path, std::string_view bytes, Durability durability,
                            struct stat* written = nullptr);

} // namespace Posix
