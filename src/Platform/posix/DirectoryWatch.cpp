/*
 * Opens a non-blocking inotify descriptor on one directory and drains its queued events, looking
 * for one that names a given entry.
 */
#include "Platform/posix/DirectoryWatch.h"

#include "Platform/posix/LastError.h"

#include <cstdint>
#include <sys/inotify.h>
#include <unistd.h>

namespace Posix {

namespace {

std::uint32_t mask(DirectoryWatch::Changes changes) {
    const std::uint32_t added = IN_CREATE | IN_MOVED_TO;
    // IN_ONLYDIR makes the watch fail on anything but a directory. The added mask also waits for
    // closes after writing, so a file written in place is reported again when its writer closes
    // it.
    return IN_ONLYDIR |
           (changes == DirectoryWatch::Changes::added ? added | IN_CLOSE_WRITE
                                                      : added | IN_DELETE | IN_MOVED_FROM);
}

} // namespace

DirectoryWatch::DirectoryWatch(const std::string& directory, Changes changes)
    : inotify_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    if (!inotify_.isOpen()) {
        error_ = lastError();
    } else if (::inotify_add_watch(inotify_.get(), directory.c_str(), mask(changes)) < 0) {
        error_ = lastError();
        // A descriptor without a watch would never become readable, so it is closed and
        // isWatching() reports false.
        inotify_ = FileDescriptor();
    }
}

bool DirectoryWatch::takeChangesNaming(std::string_view name) {
    alignas(inotify_event) char buffer[8192];
    bool named = false;
    for (;;) {
        const ssize_t length = ::read(inotify_.get(), buffer, sizeof buffer);
        // Being non-blocking, an empty queue gives -1 rather than waiting, which ends the drain
        // just as an error does.
        if (length <= 0) {
            return named;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            if ((event->mask & IN_Q_OVERFLOW) != 0 ||
                (!name.empty() && event->len > 0 && name == event->name)) {
                named = true;
            }
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace Posix
