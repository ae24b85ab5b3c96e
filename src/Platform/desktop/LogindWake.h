#pragma once

#include <QDBusConnection>
#include <QObject>

// The computer waking from sleep, as logind announces it on the system bus
// (PrepareForSleep(false) from org.freedesktop.login1).
class LogindWake : public QObject {
    Q_OBJECT
public:
    // Listens on this computer's system bus.
    explicit LogindWake(QObject* parent = nullptr);
    // Listens on `systemBus`; a disconnected bus never wakes.
    explicit LogindWake(const QDBusConnection& systemBus, QObject* parent = nullptr);

signals:
    void didWake();

private slots:
    void prepareForSleep(bool start);
};
