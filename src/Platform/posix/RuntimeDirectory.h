#pragma once

#include <optional>
#include <string>

// The user's runtime folder, the one place that decides it. MCP clients start their servers with
// a trimmed environment (often without XDG_RUNTIME_DIR), so the folder the login session made for
// this user is the fallback that lets every program reach the same channel.
namespace RuntimeDirectory {

// Where the login session keeps the users' runtime folders.
inline constexpr const char* standardFallbackRoot = "/run/user";

// $XDG_RUNTIME_DIR when usable, else <standardFallbackRoot>/<effective uid> when usable, else no
// value. Usable: an absolute path to a directory owned by the effective user that neither group
// nor others may write to (another user could otherwise plant files or sockets in it).
std::optional<std::string> path();

// The folder tried when the variable is unset or unusable: <fallbackRoot>/<effective uid>.
std::string fallback(const std::string& fallbackRoot = standardFallbackRoot);

// The same decision for a given value of the variable (null: unset) and fallback root.
std::optional<std::string> resolve(const char* configured, const std::string& fallbackRoot);

} // namespace RuntimeDirectory
