#include "SingleInstanceGuard.h"

#include "Platform/StandardError.h"
#include "Platform/posix/LocalSocket.h"
#include "Platform/posix/ProcessDescriptor.h"
#include "Platform/posix/RuntimeDirectory.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(instanceLog, "quorvel.instance")

// "reopen", then each argument after a NUL byte, which no argument can contain. The running app
// reads whatever a local process of this user sends, so the format leaves nothing to trust.
const QByteArray reopenMessage = QByteArrayLiteral("reopen");
constexpr std::chrono::milliseconds handOverTimeout{2000};
// A hand-over is a few short arguments; anything larger is not one.
constexpr qint64 maximumMessageBytes = 1 << 20;

QByteArray encode(const QStringList& arguments) {
    QByteArray message = reopenMessage;
    for (const QString& argument : arguments) {
        message += '\0' + argument.toUtf8();
    }
    return message;
}

// Made for this user when missing. Not inherited by programs the app starts.
Posix::FileDescriptor openLockFile(const QString& path) {
    Posix::FileDescriptor file(::open(QFile::encodeName(path).constData(),
                                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.isOpen()) {
        StandardError::tell(instanceLog,
                            QStringLiteral("cannot open the lock file %1: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return file;
}

bool lock(const Posix::FileDescriptor& file, int operation) {
    int result = 0;
    while ((result = ::flock(file.get(), operation)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

using Deadline = std::chrono::steady_clock::time_point;

std::chrono::milliseconds remainingUntil(Deadline deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

enum class Turn { taken, othersStillDeciding, unavailable };

// A launch's turn to decide comes with the launch lock. The lock has no timed wait, so it is
// tried again at short intervals until the deadline.
Turn awaitTurn(const Posix::FileDescriptor& launch, Deadline deadline) {
    constexpr std::chrono::milliseconds retry{20};
    while (!lock(launch, LOCK_EX | LOCK_NB)) {
        if (errno != EWOULDBLOCK) {
            return Turn::unavailable;
        }
        const auto left = remainingUntil(deadline);
        if (left.count() == 0) {
            return Turn::othersStillDeciding;
        }
        std::this_thread::sleep_for(std::min(left, retry));
    }
    return Turn::taken;
}

// The running app's process ID in its lock file, so that a launch can wait for it to end.
void recordRunningApp(const Posix::FileDescriptor& file) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(file.get(), 0) != 0 ||
        ::pwrite(file.get(), pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
        StandardError::tell(instanceLog, QStringLiteral("cannot record the running app: %1")
                                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
}

std::optional<pid_t> recordedRunningApp(const Posix::FileDescriptor& file) {
    char text[32] = {};
    const ssize_t length = ::pread(file.get(), text, sizeof text, 0);
    pid_t pid = 0;
    if (length <= 0 || std::from_chars(text, text + length, pid).ec != std::errc() || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

// True when the process has ended, or ends within the time.
bool waitForEnd(pid_t pid, std::chrono::milliseconds timeout) {
    std::error_code error;
    const Posix::FileDescriptor process = Posix::openProcess(pid, error);
    if (!process.isOpen()) {
        return error == std::errc::no_such_process;
    }
    pollfd ended{process.get(), POLLIN, 0};
    return ::poll(&ended, 1, int(timeout.count())) == 1;
}

// The holder of the running lock does not answer: it is quitting (it stopped listening) or cannot
// be reached. Once it has ended, the lock is this launch's.
bool takeOverFromEndingApp(const Posix::FileDescriptor& running,
                           std::chrono::milliseconds timeout) {
    const std::optional<pid_t> app = recordedRunningApp(running);
    return app && waitForEnd(*app, timeout) && lock(running, LOCK_EX | LOCK_NB);
}

std::optional<QStringList> decode(const QByteArray& message) {
    const QByteArrayList parts = message.split('\0');
    if (parts.first() != reopenMessage) {
        return std::nullopt;
    }
    QStringList arguments;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        arguments << QString::fromUtf8(parts[i]);
    }
    return arguments;
}

// Whoever can reach the socket's name, only a process of this user may take or hand over
// arguments: another user's listener would receive them, and the launch would end.
bool isThisUser(const Posix::FileDescriptor& socket) {
    return Posix::LocalSocket::peerUser(socket.get()) == ::geteuid();
}

// A hand-over being received: what came so far, until the sender closes its end.
struct Arrival {
    Posix::FileDescriptor socket;
    QByteArray message;

    enum class Read { more, complete, refused };
    Read readAvailable() {
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(socket.get(), buffer, sizeof buffer);
            if (count > 0) {
                message.append(buffer, count);
                if (message.size() > maximumMessageBytes)
                    return Read::refused;
            } else if (count == 0) {
                return Read::complete;
            } else if (errno != EINTR) {
                return errno == EAGAIN ? Read::more : Read::refused;
            }
        }
    }
};
} // namespace

SingleInstanceGuard::SingleInstanceGuard(QString serverName,
                                         std::chrono::milliseconds endingAppWait, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName)), m_endingAppWait(endingAppWait) {
    // Once the app quits, a later launch is no longer handed over to it: that launch waits for
    // this process to end and then runs itself.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this,
                &SingleInstanceGuard::stopListening);
    }
}

SingleInstanceGuard::~SingleInstanceGuard() {
    stopListening();
}

QString SingleInstanceGuard::standardServerName() {
    const auto folder = RuntimeDirectory::path();
    if (!folder) {
        return {};
    }
    return QFile::decodeName(QByteArray::fromStdString(*folder)) +
           QStringLiteral("/dev.tessom.quorvel.instance");
}

SingleInstanceGuard::Claim SingleInstanceGuard::claim(const QStringList& arguments) {
    if (m_serverName.isEmpty()) {
        return Claim::running;
    }
    // Launches decide one at a time, and the one that runs listens before the next one looks:
    // a later launch finds the running app listening, or ending. Its waits share one allowance,
    // the time to reach an app and to wait for it to end, and the wait for its turn counts
    // against it: launches queued behind one that waits for an app that does not answer end with
    // it instead of each waiting in turn.
    const Deadline deadline = std::chrono::steady_clock::now() + handOverTimeout + m_endingAppWait;
    const Posix::FileDescriptor launch =
        openLockFile(m_serverName + QStringLiteral(".launch.lock"));
    Posix::FileDescriptor running = openLockFile(m_serverName + QStringLiteral(".lock"));
    const Turn turn =
        launch.isOpen() && running.isOpen() ? awaitTurn(launch, deadline) : Turn::unavailable;
    if (turn == Turn::unavailable) {
        StandardError::tell(
            instanceLog,
            QStringLiteral("launches cannot be told apart; a second app may start alongside"));
        return handOver(arguments) ? Claim::handedOver : (listen(), Claim::running);
    }
    if (turn == Turn::othersStillDeciding) {
        StandardError::tell(instanceLog, QStringLiteral("earlier launches still wait for a Quorvel "
                                                        "that does not answer; this launch ends"));
        return Claim::unanswered;
    }
    const bool first = lock(running, LOCK_EX | LOCK_NB);
    // Whoever answers at the name takes the arguments over, also an app that holds no lock.
    if (handOver(arguments)) {
        return Claim::handedOver;
    }
    if (!first && !takeOverFromEndingApp(running, remainingUntil(deadline))) {
        StandardError::tell(
            instanceLog,
            QStringLiteral("another Quorvel runs but does not answer; this launch ends"));
        return Claim::unanswered;
    }
    m_runningLock = std::move(running);
    listen();
    recordRunningApp(m_runningLock);
    return Claim::running;
}

bool SingleInstanceGuard::handOver(const QStringList& arguments) const {
    const Posix::FileDescriptor socket = Posix::LocalSocket::connectTo(
        QFile::encodeName(m_serverName).toStdString(), handOverTimeout);
    if (!socket.isOpen() || !isThisUser(socket)) {
        return false;
    }
    const QByteArray message = encode(arguments);
    return !Posix::LocalSocket::sendAll(socket.get(),
                                        {message.constData(), size_t(message.size())});
}

void SingleInstanceGuard::listen() {
    // This launch holds the running lock and nobody answered, so a socket file left at the name
    // belongs to an app that is gone: the new socket takes its place.
    std::error_code error;
    m_listener = Posix::LocalSocket::listenAt(QFile::encodeName(m_serverName).toStdString(), error);
    if (!m_listener.isOpen()) {
        StandardError::tell(instanceLog, QStringLiteral("later launches cannot reach this app: %1")
                                             .arg(QString::fromStdString(error.message())));
        return;
    }
    m_listening = std::make_unique<QSocketNotifier>(m_listener.get(), QSocketNotifier::Read);
    connect(m_listening.get(), &QSocketNotifier::activated, this,
            &SingleInstanceGuard::acceptWaiting);
}

void SingleInstanceGuard::stopListening() {
    if (!m_listener.isOpen()) {
        return;
    }
    m_listening.reset();
    m_listener = Posix::FileDescriptor();
    QFile::remove(m_serverName);
}

void SingleInstanceGuard::acceptWaiting() {
    while (m_listener.isOpen()) {
        Posix::FileDescriptor connection = Posix::LocalSocket::accept(m_listener.get());
        if (!connection.isOpen()) {
            return;
        }
        receive(std::move(connection));
    }
}

void SingleInstanceGuard::receive(Posix::FileDescriptor connection) {
    if (!isThisUser(connection)) {
        return;
    }
    auto arrival = std::make_shared<Arrival>(Arrival{std::move(connection), {}});
    auto* readable = new QSocketNotifier(arrival->socket.get(), QSocketNotifier::Read, this);
    connect(readable, &QSocketNotifier::activated, this, [this, readable, arrival] {
        const Arrival::Read read = arrival->readAvailable();
        if (read == Arrival::Read::more) {
            return;
        }
        readable->setEnabled(false);
        readable->deleteLater();
        arrival->socket = Posix::FileDescriptor();
        if (read == Arrival::Read::complete) {
            if (const auto arguments = decode(arrival->message)) {
                emit reopenRequested(*arguments);
            }
        }
    });
}
