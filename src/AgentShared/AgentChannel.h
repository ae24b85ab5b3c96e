#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The names and limits both ends of the channel directory agree on.
namespace AgentChannel {
inline constexpr std::string_view connectionFileName = "connection.json";
// A request is "<UUID>.request", its answer "<same base name>.response"; compared exactly.
inline constexpr std::string_view requestExtension = "request";
inline constexpr std::string_view responseExtension = "response";
inline std::string requestName(std::string_view baseName) {
    return std::string(baseName) + "." + std::string(requestExtension);
}
inline std::string responseName(std::string_view baseName) {
    return std::string(baseName) + "." + std::string(responseExtension);
}

// The app takes a request before it reads it, by renaming it to this hidden name that neither end
// serves. Whichever end then removes the taken file first decides whether an answer follows: the
// app, once the command has run, and then writes the response; or the client, which has stopped
// waiting, and then the app writes none. A client that removes the request itself, before the app
// took it, knows that the command never runs.
inline std::string takenRequestName(std::string_view requestName) {
    return "." + std::string(requestName);
}
// The app drops, unanswered, a request file that is empty or larger than this.
inline constexpr std::size_t maxRequestBytes = 32768;
// The helper refuses a connection record or an answer larger than this, which no app writes.
inline constexpr std::size_t maxRecordBytes = 32768;
inline constexpr std::size_t maxResponseBytes = 64 * 1024 * 1024;
// An argument vector holds 1 to maxArguments words of at most maxArgumentBytes UTF-8 bytes.
inline constexpr std::size_t maxArguments = 16;
inline constexpr std::size_t maxArgumentBytes = 4096;
} // namespace AgentChannel
