#include "HelperInvocation.h"

#include <csignal>
#include <cstdio>

namespace {
bool writeAll(std::FILE* stream, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}
} // namespace

int main(int argc, char** argv) {
    const auto outcome =
        HelperInvocation::fromEnvironment(std::vector<std::string>(argv + 1, argv + argc)).run();
    // A caller reads an exit status of 0 as "the whole answer is on standard output".
    if (!writeAll(stdout, outcome.standardOutput) || !writeAll(stderr, outcome.standardError)) {
        return static_cast<int>(HelperExitStatus::outputFailed);
    }
    if (outcome.endingSignal != 0) {
        std::signal(outcome.endingSignal, SIG_DFL);
        std::raise(outcome.endingSignal);
        return 128 + outcome.endingSignal;
    }
    return static_cast<int>(outcome.status);
}
