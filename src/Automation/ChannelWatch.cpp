/*
 * Turns a directory watch's descriptor into a Qt signal. start opens the watch, and only if it
 * works keeps it and listens on its descriptor for readable events.
 */
#include "ChannelWatch.h"

#include "ChannelDirectory.h"
#include "Platform/posix/DirectoryWatch.h"

#include <QSocketNotifier>

ChannelWatch::ChannelWatch(QObject* parent) : QObject(parent) {}

ChannelWatch::~ChannelWatch() = default;

std::optional<QString> ChannelWatch::start(const std::string& directory) {
    auto watch = std::make_unique<Posix::DirectoryWatch>(
        directory, Posix::DirectoryWatch::Changes::addedOrRemoved);
    if (!watch->isWatching())
        return ChannelDirectory::describeFailure("watch", directory, watch->error().value());
    m_watch = std::move(watch);
    m_notifier = std::make_unique<QSocketNotifier>(m_watch->descriptor(), QSocketNotifier::Read);
    // The pending events are discarded before the signal, so one signal stands for all of them.
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        // Every change is only a hint to list the directory again.
        m_watch->discardChanges();
        emit changed();
    });
    return std::nullopt;
}
