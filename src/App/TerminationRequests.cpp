/*
 * Routes termination signals through a self-pipe into the Qt event loop. The constructor opens a
 * non-blocking pipe, publishes its write end to the handler through a file-scope variable, watches
 * the read end with a socket notifier and installs the handler for each requested signal. The
 * handler only writes one byte; the notifier's slot then calls QCoreApplication::quit() on the
 * thread that owns this object. The destructor restores each saved action and unpublishes the
 * descriptor.
 */
#include "TerminationRequests.h"

#include "Platform/StandardError.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(signalsLog, "quorvel.signals")

// Read by the signal handler, which may use nothing but async-signal-safe calls.
volatile sig_atomic_t writeEnd = -1;

// Saves and restores errno because write() may change it under the interrupted code; a write that
// fails on a full pipe is ignored, since a byte already waiting wakes the loop just as well.
void requested(int) {
    const int saved = errno;
    const char byte = 1;
    static_cast<void>(::write(writeEnd, &byte, 1));
    errno = saved;
}

QString signalName(int number) {
    const char* abbreviation = ::sigabbrev_np(number);
    return abbreviation ? QStringLiteral("SIG") + QLatin1String(abbreviation)
                        : QStringLiteral("signal %1").arg(number);
}

} // namespace

TerminationRequests::TerminationRequests(std::initializer_list<int> requests, QObject* parent)
    : QObject(parent) {
    int ends[2];
    // When the pipe cannot be made, no handler is installed and the signals keep their previous
    // actions.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd = Posix::FileDescriptor(ends[0]);
    m_writeEnd = Posix::FileDescriptor(ends[1]);
    writeEnd = m_writeEnd.get();
    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Drains every pending byte so the notifier does not fire again for the same signals; the
        // non-blocking read end ends the loop once the pipe is empty.
        while (::read(m_readEnd.get(), bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = requested;
    sigemptyset(&action.sa_mask);
    // The handler lasts for one signal: a second one while the app winds down ends it at once.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int number : requests) {
        struct sigaction before {};
        if (::sigaction(number, &action, &before) == 0)
            m_caught.emplace_back(number, before);
        else
            StandardError::tell(signalsLog, QStringLiteral("cannot catch %1: %2")
                                                .arg(signalName(number),
                                                     QString::fromLocal8Bit(std::strerror(errno))));
    }
}

TerminationRequests::~TerminationRequests() {
    for (const auto& [number, before] : m_caught)
        ::sigaction(number, &before, nullptr);
    writeEnd = -1;
}
