#pragma once

#include <optional>
#include <string>

// The helper's file operations in the channel directory. Failures leave errno set.
namespace ChannelFiles {
// The whole content of a regular file, not following a symbolic link; no value when it cannot be
// opened or read.
std::optional<std::string> read(const std::string& path);
// Makes `directory`/`name` appear only once it holds all of `content`: written to a hidden
// sibling, flushed, then renamed into place. Leaves nothing behind when it fails.
bool publish(const std::string& directory, const std::string& name, const std::string& content);
} // namespace ChannelFiles
