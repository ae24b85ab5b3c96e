/*
 * Reports the end of each system sleep as didWake by subscribing, on a connected bus only, to
 * logind's PrepareForSleep, which carries true before sleeping and false after waking.
 */
#include "LogindWake.h"

LogindWake::LogindWake(QObject* parent) : LogindWake(QDBusConnection::systemBus(), parent) {}

LogindWake::LogindWake(const QDBusConnection& systemBus, QObject* parent) : QObject(parent) {
    if (systemBus.isConnected())
        QDBusConnection(systemBus).connect(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
            this, SLOT(prepareForSleep(bool)));
}

void LogindWake::prepareForSleep(bool start) {
    if (!start)
        emit didWake();
}
