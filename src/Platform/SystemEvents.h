#pragma once

#include <QObject>

// The three system events the clock follows, delivered on the GUI thread: the system time zone
// changed (/etc/localtime, /etc/timezone), the clock was set (timerfd cancel-on-set), and the
// computer woke from sleep (logind's PrepareForSleep(false) on the system bus, when there is one).
class SystemEvents : public QObject {
    Q_OBJECT
public:
    explicit SystemEvents(QObject* parent = nullptr);
    ~SystemEvents() override;

signals:
    void timeZoneChanged();
    void clockChanged();
    void didWake();
};
