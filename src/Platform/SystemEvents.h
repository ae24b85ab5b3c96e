#pragma once

#include "Platform/posix/FileDescriptor.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QFileSystemWatcher;
class QSocketNotifier;

// The three system events the clock follows, delivered on the GUI thread: the system time zone
// changed (/etc/localtime, /etc/timezone), the clock was set (timerfd cancel-on-set), and the
// computer woke from sleep (emitted by whoever watches for it: sleep is the session manager's
// business, not a file's).
class SystemEvents : public QObject {
    Q_OBJECT
public:
    explicit SystemEvents(QObject* parent = nullptr);
    // Watches `configFolder` instead of /etc.
    explicit SystemEvents(const QString& configFolder, QObject* parent = nullptr);
    // Learns of clock changes from `clockTimer`, a timerfd of CLOCK_REALTIME; where it cannot be
    // armed, clock changes are not followed and standard error says so.
    SystemEvents(const QString& configFolder, Posix::FileDescriptor clockTimer,
                 QObject* parent = nullptr);
    ~SystemEvents() override;

signals:
    void timeZoneChanged();
    void clockChanged();
    void didWake();

private:
    void watchZoneFiles();
    void zoneFilesTouched();
    void checkZone();
    bool armClockTimer();
    void readClockTimer();
    void stopFollowingClock(int error);

    QString m_configFolder;
    QString m_zoneFingerprint;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer m_zoneSettle;
    Posix::FileDescriptor m_clockTimer;
    // Declared after the descriptor, so it goes first: a notifier must not outlive its descriptor.
    std::unique_ptr<QSocketNotifier> m_clockNotifier;
};
