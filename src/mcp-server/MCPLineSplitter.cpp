#include "mcp-server/MCPLineSplitter.h"

#include <utility>

MCPLineSplitter::MCPLineSplitter(std::size_t maxLineBytes, Sink sink)
    : maxLineBytes_(maxLineBytes), sink_(std::move(sink)) {}

void MCPLineSplitter::feed(std::string_view chunk) {
    for (auto newline = chunk.find('\n'); newline != std::string_view::npos;
         newline = chunk.find('\n')) {
        appendPart(chunk.substr(0, newline));
        endLine();
        chunk.remove_prefix(newline + 1);
    }
    appendPart(chunk);
}

void MCPLineSplitter::finish() {
    endLine();
}

void MCPLineSplitter::appendPart(std::string_view part) {
    if (skipping_) {
        return;
    }
    // One byte of grace for the "\r" of a line that ends in "\r\n".
    if (pending_.size() + part.size() > maxLineBytes_ + 1) {
        pending_ = std::string();
        skipping_ = true;
        sink_.oversizedLine();
        return;
    }
    pending_.append(part);
}

void MCPLineSplitter::endLine() {
    if (skipping_) {
        skipping_ = false;
        return;
    }
    std::string_view line = pending_;
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    if (line.size() > maxLineBytes_) {
        sink_.oversizedLine();
    } else if (line.find_first_not_of(" \t") != std::string_view::npos) {
        sink_.line(line);
    }
    // A rare large message should not keep its buffer for the life of the process.
    if (pending_.capacity() > 64 * 1024) {
        pending_ = std::string();
    } else {
        pending_.clear();
    }
}
