/*
 * Decides what one helper run does before it contacts the app. fromEnvironment takes the channel
 * directory from AgentEndpoint and the time limit from an environment variable. run answers --help
 * and --version itself and refuses argument lists of the wrong size or that are not text. It
 * reports a missing channel directory, and otherwise passes the arguments and the signal
 * descriptor to ChannelExchange.
 */
#include "HelperInvocation.h"

#include "AgentShared/AgentChannel.h"
#include "AgentShared/AgentEndpoint.h"
#include "AgentShared/AgentJSON.h"
#include "ChannelExchange.h"
#include "CommandLanguageHelp.h"
#include "Platform/posix/RuntimeDirectory.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

namespace {

constexpr const char* usageMessage =
    "Usage: quorvel <command> [<argument>...] with 1 to 16 arguments of at most 4096 bytes of "
    "UTF-8 text each. Run quorvel --help.";

bool hasValidSize(const std::vector<std::string>& arguments) {
    // An empty list fails, as does one longer than AgentChannel::maxArguments or any argument over
    // maxArgumentBytes; sizes are counted in bytes, not characters.
    return !arguments.empty() && arguments.size() <= AgentChannel::maxArguments &&
           std::all_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
               return argument.size() <= AgentChannel::maxArgumentBytes;
           });
}

// Requests are JSON, which carries text only.
bool isText(const std::vector<std::string>& arguments) {
    // This relies on AgentJSON::serialize giving no value for an argument list it cannot encode.
    return AgentJSON::serialize(nlohmann::json(arguments)).has_value();
}

// Only tests shorten the wait; anything but a positive whole number keeps the default.
std::chrono::milliseconds timeoutFromEnvironment(std::chrono::milliseconds fallback) {
    const char* text = std::getenv("QUORVEL_HELPER_TIMEOUT_MS");
    if (text == nullptr) {
        return fallback;
    }
    long long milliseconds = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, milliseconds);
    // The number must take up the whole string: "250" gives 250 ms, while "250ms", " 250", "0" or
    // "-5" keep the fallback.
    if (error != std::errc() || stop != end || milliseconds <= 0) {
        return fallback;
    }
    return std::chrono::milliseconds(milliseconds);
}

} // namespace

HelperInvocation HelperInvocation::fromEnvironment(std::vector<std::string> arguments) {
    HelperInvocation invocation{std::move(arguments), AgentEndpoint::directory(), {}};
    // A default-constructed HelperInvocation supplies the fallback, so the 20000 ms default is
    // written in one place only.
    invocation.timeout = timeoutFromEnvironment(HelperInvocation{}.timeout);
    return invocation;
}

HelperOutcome HelperInvocation::run(Posix::SignalDescriptor& stops) const {
    // The options count only when they are the sole argument; "--help" next to other words is
    // checked and sent to the app like any other word.
    if (arguments.size() == 1 && arguments.front() == "--help") {
        // The help text already ends in a newline, so it is not passed through printed, which
        // would add a second one.
        return HelperOutcome{HelperExitStatus::success, std::string(commandLanguageHelp()), {}};
    }
    if (arguments.size() == 1 && arguments.front() == "--version") {
        return HelperOutcome::printed("quorvel " QUORVEL_VERSION);
    }
    if (!hasValidSize(arguments) || !isText(arguments)) {
        return HelperOutcome::failed(HelperExitStatus::usage, usageMessage);
    }
    if (!directory) {
        return HelperOutcome::failed(HelperExitStatus::noChannel,
                                     "No Quorvel channel: XDG_RUNTIME_DIR is not set to a folder "
                                     "of this user, and neither is " +
                                         RuntimeDirectory::fallback() + ".");
    }
    return ChannelExchange(*directory, timeout).send(arguments, stops);
}
