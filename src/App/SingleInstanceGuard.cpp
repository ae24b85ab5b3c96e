#include "SingleInstanceGuard.h"

#include "Platform/posix/RuntimeDirectory.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QStringList>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// "reopen", then each argument after a NUL byte, which no argument can contain. The running app
// reads whatever a local process of this user sends, so the format leaves nothing to trust.
const QByteArray reopenMessage = QByteArrayLiteral("reopen");
constexpr int handOverTimeoutMs = 2000;
// A hand-over is a few short arguments; anything larger is not one.
constexpr qint64 maximumMessageBytes = 1 << 20;

QByteArray encode(const QStringList& arguments) {
    QByteArray message = reopenMessage;
    for (const QString& argument : arguments) {
        message += '\0' + argument.toUtf8();
    }
    return message;
}

void tell(const QString& line) {
    std::fprintf(stderr, "Quorvel: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Made for this user when missing. Not inherited by programs the app starts.
Posix::FileDescriptor openLockFile(const QString& path) {
    Posix::FileDescriptor file(::open(QFile::encodeName(path).constData(),
                                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.isOpen()) {
        tell(QStringLiteral("cannot open the lock file %1: %2")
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

// The running app's process ID in its lock file, so that a launch can wait for it to end.
void recordRunningApp(const Posix::FileDescriptor& file) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(file.get(), 0) != 0 ||
        ::pwrite(file.get(), pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
        tell(QStringLiteral("cannot record the running app: %1")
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
    // Through syscall: Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage.
    const Posix::FileDescriptor process(int(::syscall(SYS_pidfd_open, pid, 0)));
    if (!process.isOpen()) {
        return errno == ESRCH;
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
bool isThisUser(const QLocalSocket& socket) {
    struct ucred peer {};
    socklen_t length = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) ==
               0 &&
           peer.uid == ::geteuid();
}
} // namespace

SingleInstanceGuard::SingleInstanceGuard(QString serverName,
                                         std::chrono::milliseconds endingAppWait, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName)), m_endingAppWait(endingAppWait) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // Once the app quits, a later launch is no longer handed over to it: that launch waits for
    // this process to end and then runs itself.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, &m_server, &QLocalServer::close);
    }
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            receive(socket);
        }
    });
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
    // a later launch finds the running app listening, or ending.
    const Posix::FileDescriptor launch =
        openLockFile(m_serverName + QStringLiteral(".launch.lock"));
    Posix::FileDescriptor running = openLockFile(m_serverName + QStringLiteral(".lock"));
    if (!launch.isOpen() || !running.isOpen() || !lock(launch, LOCK_EX)) {
        tell(QStringLiteral("launches cannot be told apart; a second app may start alongside"));
        return handOver(arguments) ? Claim::handedOver : (listen(), Claim::running);
    }
    const bool first = lock(running, LOCK_EX | LOCK_NB);
    // Whoever answers at the name takes the arguments over, also an app that holds no lock.
    if (handOver(arguments)) {
        return Claim::handedOver;
    }
    if (!first && !takeOverFromEndingApp(running, m_endingAppWait)) {
        tell(QStringLiteral("another Quorvel runs but does not answer; this launch ends"));
        return Claim::unanswered;
    }
    m_runningLock = std::move(running);
    listen();
    recordRunningApp(m_runningLock);
    return Claim::running;
}

bool SingleInstanceGuard::handOver(const QStringList& arguments) const {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(handOverTimeoutMs) || !isThisUser(socket)) {
        return false;
    }
    socket.write(encode(arguments));
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(handOverTimeoutMs)) {
    }
    const bool written = socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return written;
}

void SingleInstanceGuard::listen() {
    // This launch holds the running lock and nobody answered, so a socket file left at the name
    // belongs to an app that is gone.
    QLocalServer::removeServer(m_serverName);
    if (!m_server.listen(m_serverName)) {
        tell(
            QStringLiteral("later launches cannot reach this app: %1").arg(m_server.errorString()));
    }
}

void SingleInstanceGuard::receive(QLocalSocket* socket) {
    socket->setParent(this);
    if (!isThisUser(*socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    connect(socket, &QLocalSocket::readyRead, socket, [socket] {
        if (socket->bytesAvailable() > maximumMessageBytes) {
            socket->abort();
        }
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        socket->deleteLater();
        if (const auto arguments = decode(socket->readAll())) {
            emit reopenRequested(*arguments);
        }
    });
}
