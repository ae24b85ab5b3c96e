#pragma once

#include "Platform/posix/FileDescriptor.h"

#include <chrono>
#include <string>

// Watches one directory for entries that appear (created, moved in, or finished writing), so the
// helper sleeps until the app's answer arrives instead of polling for it.
class DirectoryWatch {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Starts watching; isWatching() is false and errno tells why when that fails.
    explicit DirectoryWatch(const std::string& directory);

    bool isWatching() const { return inotify_.isOpen(); }
    // Sleeps until an entry called `name` appears or the deadline passes; false at the deadline.
    bool waitForEntry(const std::string& name, Deadline deadline);

private:
    bool readEventsNaming(const std::string& name);

    Posix::FileDescriptor inotify_;
};
