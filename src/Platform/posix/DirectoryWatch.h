#pragma once

#include "Platform/posix/FileDescriptor.h"

#include <string>
#include <string_view>
#include <system_error>

namespace Posix {

// Watches one directory's entries through inotify. The descriptor becomes readable when changes
// wait, so a caller sleeps on it beside its other descriptors (poll, or an event loop's socket
// notifier) and then takes what happened without blocking.
class DirectoryWatch {
public:
    enum class Changes {
        // Entries created, moved in, or closed after writing.
        added,
        // Entries created, moved in, deleted or moved out.
        addedOrRemoved,
    };

    // Starts watching; error() tells why when that fails.
    DirectoryWatch(const std::string& directory, Changes changes);

    bool isWatching() const { return inotify_.isOpen(); }
    std::error_code error() const { return error_; }
    int descriptor() const { return inotify_.get(); }

    // Reads every change that waits, without blocking; true when one of them concerns the entry
    // `name`, or when changes were lost (the kernel's queue overflowed) so that one may have.
    bool takeChangesNaming(std::string_view name);
    // Reads every change that waits, without blocking, for callers that only look again.
    void discardChanges() { takeChangesNaming({}); }

private:
    FileDescriptor inotify_;
    std::error_code error_;
};

} // namespace Posix
