#include "ChannelExchange.h"

#include "AgentShared/AgentChannel.h"
#include "AgentShared/AgentChannelFiles.h"
#include "AgentShared/AgentRequest.h"
#include "PendingRequest.h"
#include "Platform/posix/DirectoryWatch.h"
#include "Platform/posix/ProcessDescriptor.h"
#include "Platform/posix/SignalDescriptor.h"
#include "Platform/posix/UUID.h"

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

namespace {

constexpr const char* startHint = " Start Quorvel and try again.";

bool isDirectory(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// kill(0) and kill(-n) address process groups, so only a positive identifier names the app.
bool isProcessAlive(std::int32_t processID) {
    return processID > 0 && (kill(processID, 0) == 0 || errno != ESRCH);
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
    Posix::FileDescriptor app;
    if (auto refusal = checkAppRunning(connection, readError, app)) {
        return *refusal;
    }
    // Watch before the request exists, so an answer written at once is not missed.
    Posix::DirectoryWatch watch(directory_, Posix::DirectoryWatch::Changes::added);
    if (!watch.isWatching()) {
        return HelperOutcome::failed(HelperExitStatus::noChannel,
                                     "Cannot watch the Quorvel channel folder " + directory_ +
                                         ": " + watch.error().message() + ".");
    }
    // From here on a termination signal waits to be read, so the helper cannot end with its
    // request left behind.
    Posix::SignalDescriptor signals{SIGTERM, SIGINT, SIGHUP};
    PendingRequest pending(directory_, Posix::UUID::random().text(), {watch, app, signals});
    const std::string request = AgentRequest{connection->token, arguments}.encode();
    if (const auto error = AgentChannelFiles::publish(directory_, pending.requestName(), request)) {
        return HelperOutcome::failed(HelperExitStatus::requestFailed,
                                     "Cannot write the request to " + directory_ + ": " +
                                         error.message() + ".");
    }
    return pending.await(timeout_);
}

std::optional<HelperOutcome>
ChannelExchange::checkAppRunning(const std::optional<AgentConnection>& connection,
                                 std::error_code readError, Posix::FileDescriptor& app) const {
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
    std::error_code unwatched;
    app = Posix::openProcess(connection->processID, unwatched);
    // Without a process descriptor (the process has gone, or an older kernel) the helper still
    // checks the process once.
    if (unwatched && !isProcessAlive(connection->processID)) {
        return HelperOutcome::failed(HelperExitStatus::appNotRunning,
                                     "Quorvel is not running: process " +
                                         std::to_string(connection->processID) + " has ended." +
                                         startHint);
    }
    return std::nullopt;
}
