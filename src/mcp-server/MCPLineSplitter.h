#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Cuts a byte stream into newline-delimited messages as chunks arrive. A line longer than the
// limit is reported once, as soon as it passes the limit, and the rest of it is skipped, so one
// huge message never has to fit in memory. A trailing "\r" is dropped; blank lines are no
// messages.
class MCPLineSplitter {
public:
    struct Sink {
        std::function<void(std::string_view line)> line;
        std::function<void()> oversizedLine;
    };

    MCPLineSplitter(std::size_t maxLineBytes, Sink sink);

    void feed(std::string_view chunk);
    // The input ended: a last line without its newline still counts.
    void finish();

private:
    void appendPart(std::string_view part);
    void endLine();

    std::size_t maxLineBytes_;
    Sink sink_;
    std::string pending_;
    bool skipping_ = false;
};
