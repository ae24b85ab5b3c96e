#pragma once

#include "Platform/posix/FileDescriptor.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// The file handling both ends of the channel share: the helper publishes requests and reads the
// connection record and answers; the app publishes the record and answers and reads requests.
namespace AgentChannelFiles {

// Makes `directory`/`name` appear only once it holds all of `content` (mode 0600): written to a
// hidden sibling, which neither end takes for a request or an answer, then renamed into place.
// Leaves nothing behind when it fails.
std::error_code publish(const std::string& directory, std::string_view name,
                        std::string_view content);

// The content of the file at `path` when it is this user's own regular file with one name (a
// symbolic link is not followed, a FIFO does not block, a hard link is refused) of 1 to
// `maxBytes` bytes; otherwise no value and `error` says why (ENOENT when there is no file).
std::optional<std::string> read(const std::string& path, std::size_t maxBytes,
                                std::error_code& error);

// read() in two steps, for a reader that acts on the file between its checks and its reading:
// the file opened when it passes the checks (else a closed descriptor and `error` says why), then
// its content.
Posix::FileDescriptor openChecked(const std::string& path, std::size_t maxBytes,
                                  std::error_code& error);
std::optional<std::string> readChecked(const Posix::FileDescriptor& file, std::size_t maxBytes,
                                       std::error_code& error);

} // namespace AgentChannelFiles
