#include "mcp-server/NativeOperationExecutor.h"

#include "Platform/posix/BoundedRead.h"
#include "Platform/posix/UTF8.h"
#include "mcp-server/ChildProcess.h"
#include "mcp-server/OperationFolder.h"

#include <sys/wait.h>
#include <system_error>
#include <utility>

namespace {

using namespace std::chrono_literals;

constexpr auto timeLimit = 25s;
constexpr std::size_t largestAnswer = 2'100'000;

const char* const timedOut =
    "App operation timed out. Inspect current state before retrying a change.";
const char* const tooLarge = "App response exceeded the supported size.";
const char* const notUTF8 = "App response was not UTF-8.";
// Nobody reads this answer (the client cancelled the call); it only ends the call.
const char* const cancelled = "App operation was cancelled.";
const char* const notStarted = "App operation was not started: the client closed the connection.";

OperationExecutor::Result notRun(const CallCancellation& call) {
    return {false, call.cancelled() ? cancelled : notStarted};
}

// A script text travels as a file rather than as an argument, whose size is limited.
bool carriesScriptText(const std::vector<std::string>& arguments) {
    return arguments.size() >= 5 && arguments[0] == "scripts" &&
           (arguments[1] == "create" || arguments[1] == "update") && arguments[3] == "--text";
}

void moveScriptTextToFile(std::vector<std::string>& arguments, const OperationFolder& folder) {
    const auto file = folder.writeFile("script.txt", arguments[4]);
    arguments[3] = "--file";
    arguments[4] = file.string();
}

OperationExecutor::Result answer(const std::filesystem::path& file, bool success) {
    std::error_code error;
    auto text = Posix::readRegularFile(file.string(), largestAnswer, error);
    if (error == std::errc::file_too_large) {
        return {false, tooLarge};
    }
    if (!text) {
        throw std::system_error(error, "cannot read " + file.string());
    }
    if (!UTF8::isValid(*text)) {
        *text = notUTF8;
    }
    return {success, std::move(*text)};
}

} // namespace

NativeOperationExecutor::NativeOperationExecutor(std::filesystem::path app, std::string cliName,
                                                 std::optional<std::filesystem::path> connection)
    : app_(std::move(app)), cliName_(std::move(cliName)), connection_(std::move(connection)) {}

OperationExecutor::Result
NativeOperationExecutor::execute(const std::vector<std::string>& arguments,
                                 const CallCancellation& call) {
    // Checked before waiting for the executor, so a call taken back from the queue is answered
    // at once even while another call runs; and again once the call's turn has come.
    if (!call.mayStart()) {
        return notRun(call);
    }
    const std::lock_guard lock(operation_);
    if (!call.mayStart()) {
        return notRun(call);
    }
    try {
        return run(arguments, call);
    } catch (const std::exception& error) {
        return {false, std::string("App operation failed: ") + error.what()};
    }
}

OperationExecutor::Result NativeOperationExecutor::run(std::vector<std::string> arguments,
                                                       const CallCancellation& call) {
    const OperationFolder folder;
    if (carriesScriptText(arguments)) {
        moveScriptTextToFile(arguments, folder);
    }
    if (connection_) {
        arguments.insert(arguments.begin(), {"--connection-file", connection_->string()});
    }
    const auto output = folder.createFile("output.json");
    const auto error = folder.createFile("error.json");
    const auto start = std::chrono::steady_clock::now();
    ChildProcess child(app_ / "Contents" / "Helpers" / cliName_, arguments, output.get(),
                       error.get());
    const auto status = child.waitUntil(start + timeLimit, call.descriptor());
    if (!status) {
        // Ended and reaped before the next call starts, so the helper withdraws its request
        // before the next one is published, and the app never serves them out of order.
        child.terminate();
        return {false, call.cancelled() ? cancelled : timedOut};
    }
    const bool success = WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    return answer(folder.path() / (success ? "output.json" : "error.json"), success);
}
