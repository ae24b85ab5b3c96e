#pragma once

#include "DBusDaemon.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QStringList>
#include <chrono>
#include <functional>

// Runs the event loop until `done` holds or `timeout` has passed (it only bounds a failure).
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const QDeadlineTimer deadline(timeout);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return done();
}

// A private session bus and named connections to it, all closed when the bus goes away.
class TestBus {
public:
    ~TestBus() {
        for (const QString& name : m_names) {
            QDBusConnection::disconnectFromBus(name);
        }
    }

    QDBusConnection connect(const QString& name) {
        const QString unique = name + QString::number(quintptr(this));
        m_names << unique;
        return QDBusConnection::connectToBus(QString::fromStdString(m_daemon.address()), unique);
    }

    // The daemon stalls (every call waits) until resumed.
    void pause() { m_daemon.pause(); }
    void resume() { m_daemon.resume(); }

    // A method call answered while this thread keeps serving its own objects on other
    // connections (a blocking call would wait for itself).
    static QDBusMessage call(QDBusConnection& connection, const QDBusMessage& message) {
        QDBusPendingCall pending = connection.asyncCall(message);
        waitUntil([&] { return pending.isFinished(); });
        return pending.reply();
    }

private:
    DBusDaemon m_daemon;
    QStringList m_names;
};
