#include "SingleInstanceGuard.h"

#include "Platform/posix/RuntimeDirectory.h"

#include <QFile>
#include <QLocalSocket>
#include <QStringList>
#include <optional>
#include <sys/socket.h>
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

SingleInstanceGuard::SingleInstanceGuard(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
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

bool SingleInstanceGuard::claim(const QStringList& arguments) {
    if (m_serverName.isEmpty()) {
        return true;
    }
    if (handOver(arguments)) {
        return false;
    }
    listen();
    return true;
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
    // Nobody answered, so a socket file left at the name belongs to an instance that is gone.
    QLocalServer::removeServer(m_serverName);
    m_server.listen(m_serverName);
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
