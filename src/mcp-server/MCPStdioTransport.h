#pragma once

#include "mcp-server/MCPLineSplitter.h"

#include <cstddef>
#include <mutex>
#include <string_view>

// The stdio transport: newline-delimited JSON-RPC messages read from one descriptor and written
// to another. The descriptors are passed in, so tests drive it through pipes. The transport does
// not own them.
class MCPStdioTransport {
public:
    static constexpr std::size_t maxMessageBytes = 4 * 1024 * 1024;

    MCPStdioTransport(int inputDescriptor, int outputDescriptor);

    // Reads until the end of input (or a read error) and hands every message to the sink.
    void run(MCPLineSplitter::Sink sink);
    // Writes one message and its newline as a whole; callable from any thread. False when the
    // other side is gone.
    bool send(std::string_view message);

private:
    int input_;
    int output_;
    std::mutex sendMutex_;
};
