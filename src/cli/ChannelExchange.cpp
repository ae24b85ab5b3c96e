#include "ChannelExchange.h"

#include "AgentShared/AgentChannel.h"
#include "AgentShared/AgentChannelFiles.h"
#include "AgentShared/AgentRequest.h"
#include "PendingRequest.h"
#include "Platform/posix/DirectoryWatch.h"
#include "Platform/posix/ProcessDescriptor.h"
#include "Platform/posix/UUID.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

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

// Whether the process runs a program from inside the recorded bundle. Process IDs are reused, so
// a record left behind by an app that ended can name some other program by now. Only what can be
// seen counts against it: an unreadable link (no /proc) or a program file replaced while it runs
// (an update) could still be the app.
bool runsAnotherProgram(std::int32_t processID, const std::string& appPath) {
    const std::string process = "/proc/" + std::to_string(processID);
    char link[PATH_MAX];
    const ssize_t length = ::readlink((process + "/exe").c_str(), link, sizeof link);
    if (length > 0) {
        const std::string_view program(link, static_cast<std::size_t>(length));
        const std::string bundle = appPath.ends_with('/') ? appPath : appPath + "/";
        return !program.ends_with(" (deleted)") && !program.starts_with(bundle);
    }
    // The app runs as this user, so a process of another is not it.
    struct stat owner {};
    return (errno == EACCES || errno == EPERM) && ::stat(process.c_str(), &owner) == 0 &&
           owner.st_uid != ::geteuid();
}

} // namespace

ChannelExchange::ChannelExchange(std::string directory, std::chrono::milliseconds timeout)
    : directory_(std::move(directory)), timeout_(timeout) {}

HelperOutcome ChannelExchange::send(const std::vector<std::string>& arguments,
                                    Posix::SignalDescriptor& stops) const {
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
    PendingRequest pending(directory_, Posix::UUID::random().text(), {watch, app, stops});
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
    if (runsAnotherProgram(connection->processID, connection->appPath)) {
        return HelperOutcome::failed(HelperExitStatus::appNotRunning,
                                     "Quorvel is not running: process " +
                                         std::to_string(connection->processID) +
                                         " is another program." + startHint);
    }
    return std::nullopt;
}
