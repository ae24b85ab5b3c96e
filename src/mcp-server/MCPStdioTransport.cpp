/*
 * Feeds 64 KiB reads from the input descriptor to a line splitter capped at maxMessageBytes. Each
 * outgoing message is written with its newline under one lock.
 */
#include "mcp-server/MCPStdioTransport.h"

#include "Platform/posix/FullWrite.h"

#include <array>
#include <cerrno>
#include <string>
#include <unistd.h>
#include <utility>

MCPStdioTransport::MCPStdioTransport(int inputDescriptor, int outputDescriptor)
    : input_(inputDescriptor), output_(outputDescriptor) {}

void MCPStdioTransport::run(MCPLineSplitter::Sink sink) {
    MCPLineSplitter splitter(maxMessageBytes, std::move(sink));
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t count = ::read(input_, buffer.data(), buffer.size());
        // A read interrupted by a signal is retried. End of input or any other error ends the
        // loop, and finish() still delivers a last unterminated line.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        splitter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    }
    splitter.finish();
}

bool MCPStdioTransport::send(std::string_view message) {
    std::string line;
    line.reserve(message.size() + 1);
    line.append(message).push_back('\n');
    // The line is built before locking, so the lock covers only the write, which keeps messages
    // from different threads from interleaving.
    std::lock_guard lock(sendMutex_);
    return !Posix::writeAll(output_, line);
}
