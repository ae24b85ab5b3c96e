#pragma once

#include "HelperOutcome.h"
#include "Platform/posix/DirectoryWatch.h"
#include "Platform/posix/FileDescriptor.h"
#include "Platform/posix/SignalDescriptor.h"

#include <chrono>
#include <optional>
#include <string>

// One request the helper has published, until its outcome is known: the app's answer, or the
// reason there is none. The helper stops waiting when its time is up, when the app's process
// ends or when it is asked to stop by a signal; it then withdraws its request, so that a command
// the app has not taken up never runs later, and tells whether the command may have run.
class PendingRequest {
public:
    struct Watches {
        Posix::DirectoryWatch& directory;
        // The app's process (closed when it cannot be watched).
        const Posix::FileDescriptor& app;
        Posix::SignalDescriptor& signals;
    };

    PendingRequest(std::string directory, const std::string& baseName, Watches watches);

    // The name the request is to be published under.
    const std::string& requestName() const { return requestName_; }
    HelperOutcome await(std::chrono::milliseconds timeout);

private:
    enum class WaitEnd { answerAppeared, appEnded, signalled, deadline };
    // How far the app had got with the request when the helper withdrew it.
    enum class Progress { notTaken, running, answering };
    using Deadline = std::chrono::steady_clock::time_point;

    std::optional<HelperOutcome> collectAnswer();
    WaitEnd sleep(Deadline deadline, bool stopOnSignal);
    HelperOutcome giveUp(WaitEnd reason, std::chrono::milliseconds timeout);
    HelperOutcome unanswered(WaitEnd reason, bool mayHaveRun,
                             std::chrono::milliseconds timeout) const;
    Progress withdraw() const;
    std::optional<HelperOutcome> awaitAnswerBeingWritten();
    std::string path(const std::string& name) const { return directory_ + "/" + name; }

    std::string directory_;
    std::string requestName_;
    std::string responseName_;
    Watches watches_;
    // An answer was found that could not be read.
    bool unreadableAnswer_ = false;
    int signal_ = 0;
};
