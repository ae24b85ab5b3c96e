#include "PendingRequest.h"

#include "AgentShared/AgentChannel.h"
#include "AgentShared/AgentChannelFiles.h"
#include "AgentShared/AgentResponse.h"

#include <cerrno>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Once the app has run a command, writing its answer takes it a moment; this long the helper
// waits for an answer it knows is coming. Shorter than the time a caller that stops the helper
// allows it (the MCP server's executor allows three seconds).
constexpr auto answerBeingWritten = 1s;

// What the agent is told when the command may or may not have run.
constexpr const char* unknownOutcome = " Inspect current state before retrying a change.";
constexpr const char* nothingChanged = "; nothing was changed.";

// A failure's output is {"error": message}; anything else is shown as the app wrote it.
std::string failureMessage(const std::string& output) {
    const auto object = nlohmann::json::parse(output, nullptr, false);
    if (object.is_object() && object.contains("error") && object["error"].is_string()) {
        return object["error"].get<std::string>();
    }
    return output;
}

std::string secondsText(std::chrono::milliseconds duration) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer,
                                   std::chrono::duration<double>(duration).count())
                         .ptr;
    return std::string(buffer, end);
}

HelperOutcome answerOutcome(const AgentResponse& response) {
    if (response.ok) {
        return HelperOutcome::printed(response.output);
    }
    return HelperOutcome::failed(HelperExitStatus::commandFailed, failureMessage(response.output));
}

} // namespace

PendingRequest::PendingRequest(std::string directory, const std::string& baseName, Watches watches)
    : directory_(std::move(directory)), requestName_(AgentChannel::requestName(baseName)),
      responseName_(AgentChannel::responseName(baseName)), watches_(watches) {}

HelperOutcome PendingRequest::await(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Once read, the answer is removed: it is printed whatever stop comes now.
        if (auto outcome = collectAnswer()) {
            return *outcome;
        }
        if (const auto end = sleep(deadline, true); end != WaitEnd::answerAppeared) {
            return giveUp(end, timeout);
        }
    }
}

std::optional<HelperOutcome> PendingRequest::collectAnswer() {
    std::error_code unread;
    const auto text =
        AgentChannelFiles::read(path(responseName_), AgentChannel::maxResponseBytes, unread);
    if (!text) {
        return std::nullopt;
    }
    const auto response = AgentResponse::decode(*text);
    unreadableAnswer_ = !response;
    if (!response) {
        return std::nullopt;
    }
    ::unlink(path(responseName_).c_str());
    return answerOutcome(*response);
}

PendingRequest::WaitEnd PendingRequest::sleep(Deadline deadline, bool stopOnSignal) {
    using namespace std::chrono;
    pollfd watched[] = {{watches_.directory.descriptor(), POLLIN, 0},
                        {watches_.app.get(), POLLIN, 0},
                        {stopOnSignal ? watches_.signals.descriptor() : -1, POLLIN, 0}};
    for (;;) {
        const auto remaining = ceil<milliseconds>(deadline - steady_clock::now()).count();
        if (remaining <= 0) {
            return WaitEnd::deadline;
        }
        const int timeout =
            static_cast<int>(std::min<long long>(remaining, std::numeric_limits<int>::max()));
        if (::poll(watched, 3, timeout) < 0 && errno != EINTR) {
            return WaitEnd::deadline;
        }
        // A signal comes first: whoever sent it no longer waits for the answer.
        if (watched[2].revents != 0) {
            if (const auto signal = watches_.signals.take()) {
                signal_ = *signal;
                return WaitEnd::signalled;
            }
        }
        if (watched[0].revents != 0 && watches_.directory.takeChangesNaming(responseName_)) {
            return WaitEnd::answerAppeared;
        }
        if (watched[1].revents != 0) {
            return WaitEnd::appEnded;
        }
    }
}

HelperOutcome PendingRequest::giveUp(WaitEnd reason, std::chrono::milliseconds timeout) {
    // An app that answers and then quits (`app quit`) has its answer here already.
    auto answer = reason == WaitEnd::appEnded ? collectAnswer() : std::nullopt;
    const Progress progress = answer || unreadableAnswer_ ? Progress::answering : withdraw();
    if (progress == Progress::answering && !answer && !unreadableAnswer_) {
        answer = awaitAnswerBeingWritten();
    }
    if (unreadableAnswer_) {
        ::unlink(path(responseName_).c_str());
    }
    // A helper stopped by a signal has no caller left to print an answer to; it only removes it.
    if (reason != WaitEnd::signalled && answer) {
        return *answer;
    }
    if (reason != WaitEnd::signalled && unreadableAnswer_) {
        return HelperOutcome::failed(HelperExitStatus::badResponse,
                                     "Quorvel's answer could not be read.");
    }
    return unanswered(reason, progress != Progress::notTaken, timeout);
}

HelperOutcome PendingRequest::unanswered(WaitEnd reason, bool mayHaveRun,
                                         std::chrono::milliseconds timeout) const {
    switch (reason) {
    case WaitEnd::appEnded:
        return HelperOutcome::failed(
            HelperExitStatus::appNotRunning,
            mayHaveRun
                ? std::string("Quorvel quit while carrying out the command.") + unknownOutcome
                : std::string("Quorvel quit before answering. Run status to see whether it "
                              "is running again."));
    case WaitEnd::signalled:
        return HelperOutcome::stopped(
            signal_, mayHaveRun ? std::string("Stopped while Quorvel was carrying out the "
                                              "command.") +
                                      unknownOutcome
                                : std::string("Stopped before Quorvel took up the command") +
                                      nothingChanged);
    default:
        return HelperOutcome::failed(HelperExitStatus::timedOut,
                                     mayHaveRun
                                         ? "Quorvel did not answer within " + secondsText(timeout) +
                                               " seconds." + unknownOutcome
                                         : "Quorvel did not take up the command within " +
                                               secondsText(timeout) + " seconds" + nothingChanged);
    }
}

PendingRequest::Progress PendingRequest::withdraw() const {
    if (::unlink(path(requestName_).c_str()) == 0) {
        return Progress::notTaken;
    }
    if (::unlink(path(AgentChannel::takenRequestName(requestName_)).c_str()) == 0) {
        return Progress::running;
    }
    return Progress::answering;
}

std::optional<HelperOutcome> PendingRequest::awaitAnswerBeingWritten() {
    const auto deadline = std::chrono::steady_clock::now() + answerBeingWritten;
    for (;;) {
        if (auto outcome = collectAnswer(); outcome || unreadableAnswer_) {
            return outcome;
        }
        if (sleep(deadline, false) != WaitEnd::answerAppeared) {
            return collectAnswer();
        }
    }
}
