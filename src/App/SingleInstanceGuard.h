#pragma once

#include "Platform/posix/FileDescriptor.h"

#include <QObject>
#include <QStringList>
#include <chrono>
#include <memory>

class QSocketNotifier;

// One running app per user. The running app holds a lock file beside its socket for as long as it
// lives; a later launch hands its arguments to it ("reopen") and ends. Launches decide one at a
// time, so two launches at once never both become the app. Each side ignores a peer of another
// user. The socket is a plain Unix-domain socket watched by the event loop.
class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        // This process is the running app from now on.
        running,
        // The running app took the arguments over.
        handedOver,
        // An app runs that could not be reached and did not end; this launch must not run.
        unanswered,
    };

    // How long a launch waits for a running app that no longer answers (it is quitting) to end.
    static constexpr std::chrono::milliseconds standardEndingAppWait{10'000};

    explicit SingleInstanceGuard(QString serverName = standardServerName(),
                                 std::chrono::milliseconds endingAppWait = standardEndingAppWait,
                                 QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // In the user's runtime folder; empty when there is none. A fixed name in a folder others can
    // write to would let them claim it first.
    static QString standardServerName();

    // Decides whether this process runs as the app. With an empty server name every launch runs
    // on its own.
    Claim claim(const QStringList& arguments);
    // Stops taking hand-overs and removes the socket's name: for an app that is about to end, so
    // that a later launch waits for it to end and then runs on its own.
    void stopListening();

signals:
    void reopenRequested(const QStringList& arguments);

private:
    bool handOver(const QStringList& arguments) const;
    void listen();
    void acceptWaiting();
    void receive(Posix::FileDescriptor connection);

    QString m_serverName;
    std::chrono::milliseconds m_endingAppWait;
    Posix::FileDescriptor m_listener;
    std::unique_ptr<QSocketNotifier> m_listening;
    // Held by the running app until the process ends, however it ends.
    Posix::FileDescriptor m_runningLock;
};
