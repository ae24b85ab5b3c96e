#include "TerminationRequests.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int requests[] = {SIGTERM, SIGINT, SIGHUP};
// Read by the signal handler, which may use nothing but async-signal-safe calls.
volatile sig_atomic_t writeEnd = -1;

void requested(int) {
    const int saved = errno;
    const char byte = 1;
    static_cast<void>(::write(writeEnd, &byte, 1));
    errno = saved;
}

} // namespace

TerminationRequests::TerminationRequests(QObject* parent) : QObject(parent) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd = Posix::FileDescriptor(ends[0]);
    m_writeEnd = Posix::FileDescriptor(ends[1]);
    writeEnd = m_writeEnd.get();
    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(m_readEnd.get(), bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = requested;
    sigemptyset(&action.sa_mask);
    // The handler lasts for one signal: a second one while the app winds down ends it at once.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int request : requests)
        ::sigaction(request, &action, nullptr);
}

TerminationRequests::~TerminationRequests() {
    for (const int request : requests)
        ::signal(request, SIG_DFL);
    writeEnd = -1;
}
