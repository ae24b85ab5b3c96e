/*
 * Imitates the running app's agent side for command-line tests. Construction makes a private
 * temporary folder holding the channel directory and writes a connection record into it with the
 * process id, the program folder and a fresh token. serve starts a thread that waits for files
 * added to the channel and answers each new request file. The thread claims the file by renaming
 * it, decodes it and records its arguments, then writes a response through a temporary file and a
 * rename. The destructor wakes the thread through the stop pipe, joins it and removes the folder.
 */
#include "FakeAgentApp.h"

#include "AgentShared/AgentChannel.h"
#include "AgentShared/AgentCommand.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
void writeAtomically(const fs::path& path, const std::string& content) {
    // The temporary name starts with a dot, so answerPending skips it. Renaming in the same
    // directory puts the whole content in place in one step, so no reader ever sees half a file.
    const fs::path temporary = path.parent_path() / ("." + path.filename().string() + ".part");
    std::ofstream(temporary, std::ios::binary) << content;
    fs::rename(temporary, path);
}
} // namespace

FakeAgentApp::FakeAgentApp() {
    std::string pattern = (fs::temp_directory_path() / "fakeagentapp-XXXXXX").string();
    // mkdtemp fills in the Xs of the pattern in place; the pipe exists only to wake the serving
    // thread.
    if (mkdtemp(pattern.data()) == nullptr || pipe2(stopPipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make the fake app's folder");
    }
    runtime_ = pattern;
    channel_ = runtime_ / "T3QXN7WD2V.dev.tessom.quorvel.agent" / "AgentControl";
    fs::create_directories(channel_);
    connection_ = {1, static_cast<std::int32_t>(getpid()), programFolder(),
                   AgentConnection::makeToken()};
    writeConnection(connection_);
}

FakeAgentApp::~FakeAgentApp() {
    if (thread_.joinable()) {
        // One byte on the pipe makes poll report input on the stop descriptor, which ends run's
        // loop.
        [[maybe_unused]] const auto written = write(stopPipe_[1], "x", 1);
        thread_.join();
    }
    close(stopPipe_[0]);
    close(stopPipe_[1]);
    fs::remove_all(runtime_);
}

std::string FakeAgentApp::programFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().string();
}

void FakeAgentApp::writeConnection(const AgentConnection& connection) {
    writeAtomically(channel_ / "connection.json", connection.encode());
}

void FakeAgentApp::serve(Answer answer) {
    watch_.emplace(channel_.string(), Posix::DirectoryWatch::Changes::added);
    thread_ = std::thread([this, answer = std::move(answer)] { run(answer); });
}

void FakeAgentApp::run(Answer answer) {
    pollfd watched[2] = {{watch_->descriptor(), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    // poll waits without a timeout. The loop ends on a poll error or a stop byte. A change event
    // does not say which file arrived, so the whole folder is scanned after each event.
    while (poll(watched, 2, -1) >= 0 && (watched[1].revents & POLLIN) == 0) {
        watch_->discardChanges();
        answerPending(answer);
    }
}

void FakeAgentApp::answerPending(const Answer& answer) {
    for (const auto& entry : fs::directory_iterator(channel_)) {
        const auto name = entry.path().filename().string();
        if (entry.path().extension() == ".request" && name.front() != '.' &&
            seen_.insert(entry.path()).second) {
            answerRequest(entry.path(), answer);
        }
    }
}

void FakeAgentApp::answerRequest(const fs::path& path, const Answer& answer) {
    const fs::path taken =
        path.parent_path() / AgentChannel::takenRequestName(path.filename().string());
    std::error_code withdrawn;
    // The rename fails if the client removed the request first; such a request gets no answer.
    fs::rename(path, taken, withdrawn);
    if (withdrawn) {
        return;
    }
    std::ostringstream content;
    content << std::ifstream(taken, std::ios::binary).rdbuf();
    const auto request = AgentRequest::decode(content.str());
    // An undecodable request is deleted and gets no response.
    if (!request) {
        fs::remove(taken);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        received_.push_back(request->arguments);
    }
    // A request carrying a stale token gets a failure response, and answer is not called for it.
    const auto response =
        request->token == connection_.token
            ? answer(request->arguments)
            : AgentCommand::failure("Connection expired. Reconnect to the running app.").encode();
    // No answer leaves the request taken; one whose client withdrew it is not written.
    if (response && fs::remove(taken, withdrawn)) {
        writeAtomically(fs::path(path).replace_extension(".response"), *response);
    }
}

std::vector<std::vector<std::string>> FakeAgentApp::received() const {
    const std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, because the serving thread appends to the list.
    return received_;
}

std::vector<std::string> FakeAgentApp::channelEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(channel_)) {
        names.push_back(entry.path().filename().string());
    }
    // The names are sorted because directory order is unspecified, so tests can compare the list
    // exactly.
    std::sort(names.begin(), names.end());
    return names;
}
