#pragma once

#include "Platform/posix/FileDescriptor.h"

#include <QObject>
#include <memory>

class QSocketNotifier;

// Turns the signals that ask a program to end (SIGTERM from the session or `kill`, SIGINT, SIGHUP)
// into QCoreApplication::quit(), so that the app ends as it does when the user quits it: pending
// settings are written, an update staged for the quit is installed and a partial download is
// removed. A second such signal ends the process at once, as without this. One per process, made
// on the GUI thread once the application object exists; it undoes its handlers when it goes.
class TerminationRequests : public QObject {
    Q_OBJECT
public:
    explicit TerminationRequests(QObject* parent = nullptr);
    ~TerminationRequests() override;

private:
    // The handlers only write a byte here; the event loop reads it.
    Posix::FileDescriptor m_readEnd;
    Posix::FileDescriptor m_writeEnd;
    // Declared after the descriptors, so it goes before the one it watches is closed.
    std::unique_ptr<QSocketNotifier> m_notifier;
};
