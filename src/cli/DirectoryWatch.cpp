/*
 * Waits, up to a deadline, for an entry with a given name to appear in one directory, using
 * inotify. The constructor opens a non-blocking inotify descriptor and watches for entries that
 * are created, moved in or closed after writing. waitForEntry polls that descriptor for the time
 * left and drains its events through readEventsNaming, looping until a name matches, the queue
 * overflows or the deadline passes.
 */
#include "DirectoryWatch.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <poll.h>
#include <sys/inotify.h>

DirectoryWatch::DirectoryWatch(const std::string& directory)
    : inotify_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    if (!inotify_.isOpen()) {
        return;
    }
    const auto mask = IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR;
    if (inotify_add_watch(inotify_.get(), directory.c_str(), mask) < 0) {
        const int error = errno;
        // The descriptor is replaced by an empty one so isWatching() turns false; errno is saved
        // around this so the caller still reads the error from inotify_add_watch.
        inotify_ = Posix::FileDescriptor();
        errno = error;
    }
}

bool DirectoryWatch::waitForEntry(const std::string& name, Deadline deadline) {
    using namespace std::chrono;
    for (;;) {
        // Rounding up keeps a remainder of 0.3 ms as 1 ms, so poll still waits instead of
        // returning at once; the cap below keeps very long deadlines within poll's int range.
        const auto remaining = ceil<milliseconds>(deadline - steady_clock::now()).count();
        if (remaining <= 0) {
            return false;
        }
        pollfd watched{inotify_.get(), POLLIN, 0};
        const int timeout =
            static_cast<int>(std::min<long long>(remaining, std::numeric_limits<int>::max()));
        const int ready = poll(&watched, 1, timeout);
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (ready > 0 && readEventsNaming(name)) {
            return true;
        }
    }
}

bool DirectoryWatch::readEventsNaming(const std::string& name) {
    alignas(inotify_event) char buffer[8192];
    bool named = false;
    for (;;) {
        const ssize_t length = read(inotify_.get(), buffer, sizeof buffer);
        // The descriptor is non-blocking, so read fails once the queue is empty and the drain
        // ends, reporting whether any drained event matched.
        if (length <= 0) {
            return named;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // After an overflow events were lost; the caller looks at the directory again.
            if ((event->mask & IN_Q_OVERFLOW) != 0 || (event->len > 0 && name == event->name)) {
                named = true;
            }
            // Each event is followed by len bytes of name, so the next event starts past both.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}
