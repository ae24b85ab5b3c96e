#pragma once

#include <cstddef>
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

// Whether `name` (without folder) is one of the hidden siblings replaceFile() writes before its
// rename: of the file named `target` when one is given, else of any file.
bool isReplacementTemporary(std::string_view name, std::string_view target = {});

// Removes from `folder` the regular files that are replacement temporaries (of `target` when
// given) which a writer that died before its rename left behind; returns how many. Only for a
// moment when no writer of the folder is at work, such as a program's start.
std::size_t removeLeftoverTemporaries(const std::string& folder, std::string_view target = {});

} // namespace Posix
