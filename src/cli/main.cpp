#include "HelperInvocation.h"
#include "Platform/posix/SignalDescriptor.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {
bool writeAll(std::FILE* stream, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}

[[noreturn]] void endBy(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
    std::exit(128 + signal);
}
} // namespace

int main(int argc, char** argv) {
    // A stop waits to be read from the start until the outcome is printed: once the app's answer
    // has been read (and removed), the helper is the only one left to tell what the app did.
    Posix::SignalDescriptor stops{SIGTERM, SIGINT, SIGHUP};
    const auto outcome =
        HelperInvocation::fromEnvironment(std::vector<std::string>(argv + 1, argv + argc))
            .run(stops);
    // A caller reads an exit status of 0 as "the whole answer is on standard output".
    if (!writeAll(stdout, outcome.standardOutput) || !writeAll(stderr, outcome.standardError)) {
        std::exit(static_cast<int>(HelperExitStatus::outputFailed));
    }
    if (outcome.endingSignal != 0) {
        endBy(outcome.endingSignal);
    }
    // Leaves with the stops still blocked, so one that came after the answer ends nothing.
    std::exit(static_cast<int>(outcome.status));
}
