#pragma once

#include "Platform/posix/FileDescriptor.h"

#include <QObject>
#include <csignal>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class QSocketNotifier;

// Turns the signals that ask a program to end (SIGTERM from the session or `kill`, SIGINT, SIGHUP)
// into QCoreApplication::quit(), so that the app ends as it does when the user quits it: pending
// settings are written, an update staged for the quit is installed and a partial download is
// removed. A second such signal ends the process at once, as without this. One per process, made
// on the GUI thread once the application object exists; it undoes its handlers when it goes. A
// signal that cannot be caught is named on standard error.
class TerminationRequests : public QObject {
    Q_OBJECT
public:
    explicit TerminationRequests(std::initializer_list<int> requests = {SIGTERM, SIGINT, SIGHUP},
                                 QObject* parent = nullptr);
    ~TerminationRequests() override;

private:
    // Each signal caught here with the action it had before, put back when this goes.
    std::vector<std::pair<int, struct sigaction>> m_caught;
    // The handlers only write a byte here; the event loop reads it.
    Posix::FileDescriptor m_readEnd;
    Posix::FileDescriptor m_writeEnd;
    // Declared after the descriptors, so it goes before the one it watches is closed.
    std::unique_ptr<QSocketNotifier> m_notifier;
};
