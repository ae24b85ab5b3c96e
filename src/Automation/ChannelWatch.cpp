#include "ChannelWatch.h"

#include "ChannelDirectory.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

ChannelWatch::ChannelWatch(QObject* parent) : QObject(parent) {}

ChannelWatch::~ChannelWatch() {
    delete m_notifier;
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

std::optional<QString> ChannelWatch::start(const std::string& directory) {
    const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0)
        return ChannelDirectory::describeFailure("watch", directory, errno);
    constexpr uint32_t entryChanges = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
    if (::inotify_add_watch(descriptor, directory.c_str(), entryChanges | IN_ONLYDIR) < 0) {
        const int error = errno;
        ::close(descriptor);
        return ChannelDirectory::describeFailure("watch", directory, error);
    }
    m_descriptor = descriptor;
    m_notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        drainEvents();
        emit changed();
    });
    return std::nullopt;
}

void ChannelWatch::drainEvents() {
    // Every event is only a hint to list the directory again, so their content is not needed.
    alignas(inotify_event) std::array<char, 4096> buffer;
    while (::read(m_descriptor, buffer.data(), buffer.size()) > 0) {
    }
}
