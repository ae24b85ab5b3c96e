#pragma once

#include "FileDescriptor.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>

// Unix-domain stream sockets at a path, for a program to be reached by later launches of itself.
namespace Posix::LocalSocket {

// A socket listening at `path` that only this user can connect to: it is bound in a new private
// folder beside the path, given mode 0700 and only then moved to the name, so nobody else can
// reach it at any moment. What was at the name is replaced. Non-blocking, not inherited by
// programs this one starts. Closed, with `error` set, when any step failed.
FileDescriptor listenAt(const std::string& path, std::error_code& error);

// A socket connected to the one listening at `path` (an abstract name when it starts with a NUL),
// or closed when nothing listens there or it does not accept within `timeout`. Blocking; a send
// waits at most `timeout` too.
FileDescriptor connectTo(const std::string& path, std::chrono::milliseconds timeout);

// The next connection waiting on a listening socket, non-blocking; closed when none waits.
FileDescriptor accept(int listener);

// The user of the process at the other end of a connected socket.
std::optional<uid_t> peerUser(int socket);

// Sends all of `bytes`; a peer that went away is an error (no SIGPIPE).
std::error_code sendAll(int socket, std::string_view bytes);

} // namespace Posix::LocalSocket
