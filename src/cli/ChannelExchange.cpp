#include "ChannelExchange.h"

#include "AgentShared/AgentChannel.h"
#include "AgentShared/AgentChannelFiles.h"
#include "AgentShared/AgentRequest.h"
#include "AgentShared/AgentResponse.h"
#include "AgentShared/AgentUUID.h"
#include "DirectoryWatch.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace {

constexpr const char* startHint = " Start Quorvel and try again.";

std::string withExtension(const std::string& baseName, std::string_view extension) {
    return baseName + "." + std::string(extension);
}

bool isDirectory(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// kill(0) and kill(-n) address process groups, so only a positive identifier names the app.
bool isProcessAlive(std::int32_t processID) {
    return processID > 0 && (kill(processID, 0) == 0 || errno != ESRCH);
}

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

ChannelExchange::ChannelExchange(std::string directory, std::chrono::milliseconds timeout)
    : directory_(std::move(directory)), timeout_(timeout) {}

HelperOutcome ChannelExchange::send(const std::vector<std::string>& arguments) const {
    if (!isDirectory(directory_)) {
        return HelperOutcome::failed(HelperExitStatus::noChannel, "No Quorvel channel folder at " +
                                                                      directory_ + "." + startHint);
    }
    std::error_code readError;
    const auto record = AgentChannelFiles::read(path(std::string(AgentChannel::connectionFileName)),
                                                AgentChannel::maxRecordBytes, readError);
    const auto connection = record ? AgentConnection::decode(*record) : std::nullopt;
    if (auto refusal = checkAppRunning(connection, readError)) {
        return *refusal;
    }
    // Watch before the request exists, so an answer written at once is not missed.
    DirectoryWatch watch(directory_);
    if (!watch.isWatching()) {
        return HelperOutcome::failed(HelperExitStatus::noChannel,
                                     "Cannot watch the Quorvel channel folder " + directory_ +
                                         ": " + std::strerror(errno) + ".");
    }
    const std::string baseName = AgentUUID::random().text();
    const std::string request = AgentRequest{connection->token, arguments}.encode();
    if (const auto error = AgentChannelFiles::publish(
            directory_, withExtension(baseName, AgentChannel::requestExtension), request)) {
        return HelperOutcome::failed(HelperExitStatus::requestFailed,
                                     "Cannot write the request to " + directory_ + ": " +
                                         error.message() + ".");
    }
    return awaitAnswer(watch, baseName);
}

std::optional<HelperOutcome>
ChannelExchange::checkAppRunning(const std::optional<AgentConnection>& connection,
                                 std::error_code readError) const {
    if (!connection && readError == std::errc::no_such_file_or_directory) {
        return HelperOutcome::failed(HelperExitStatus::appNotRunning,
                                     "Quorvel is not running: no connection record in " +
                                         directory_ + "." + startHint);
    }
    if (!connection) {
        return HelperOutcome::failed(HelperExitStatus::appNotRunning,
                                     "Quorvel's connection record in " + directory_ +
                                         " is unreadable." + startHint);
    }
    if (!isProcessAlive(connection->processID)) {
        return HelperOutcome::failed(HelperExitStatus::appNotRunning,
                                     "Quorvel is not running: process " +
                                         std::to_string(connection->processID) + " has ended." +
                                         startHint);
    }
    return std::nullopt;
}

HelperOutcome ChannelExchange::awaitAnswer(DirectoryWatch& watch,
                                           const std::string& baseName) const {
    const std::string responseName = withExtension(baseName, AgentChannel::responseExtension);
    const std::string responsePath = path(responseName);
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    bool answered = false;
    do {
        std::error_code unread;
        if (const auto text =
                AgentChannelFiles::read(responsePath, AgentChannel::maxResponseBytes, unread)) {
            answered = true;
            if (const auto response = AgentResponse::decode(*text)) {
                unlink(responsePath.c_str());
                return answerOutcome(*response);
            }
        }
    } while (watch.waitForEntry(responseName, deadline));

    // The app deletes a request once it has answered it; one still here was never taken up.
    unlink(path(withExtension(baseName, AgentChannel::requestExtension)).c_str());
    if (answered) {
        unlink(responsePath.c_str());
        return HelperOutcome::failed(HelperExitStatus::badResponse,
                                     "Quorvel's answer could not be read.");
    }
    return HelperOutcome::failed(HelperExitStatus::timedOut,
                                 "Quorvel did not answer within " + secondsText(timeout_) +
                                     " seconds. Inspect current state before retrying a change.");
}
