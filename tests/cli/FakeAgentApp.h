#pragma once

#include "AgentShared/AgentConnection.h"
#include "AgentShared/AgentRequest.h"
#include "AgentShared/AgentResponse.h"
#include "Platform/posix/DirectoryWatch.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The app's side of the channel for helper tests: a runtime folder of its own holding the channel
// directory and a connection record, and a thread that answers requests the way the app does
// (the request taken under its hidden name first, token checked, the taken request removed, then
// the response written under its final name only when complete).
class FakeAgentApp {
public:
    // The response file's content for an argument vector; no value leaves the request taken and
    // unanswered. Called on the fake app's own thread, which it may hold up.
    using Answer = std::function<std::optional<std::string>(const std::vector<std::string>&)>;

    FakeAgentApp();
    ~FakeAgentApp();
    FakeAgentApp(const FakeAgentApp&) = delete;
    FakeAgentApp& operator=(const FakeAgentApp&) = delete;

    void serve(Answer answer);

    const std::filesystem::path& runtimeDirectory() const { return runtime_; }
    const std::filesystem::path& channelDirectory() const { return channel_; }
    const AgentConnection& connection() const { return connection_; }
    // The folder of the test program, which stands in for the app: the record's appPath.
    static std::string programFolder();
    // Replaces connection.json; the app keeps answering to connection().token.
    void writeConnection(const AgentConnection& connection);
    // Argument vectors received with any token, in order.
    std::vector<std::vector<std::string>> received() const;
    // Names of every entry in the channel directory, sorted.
    std::vector<std::string> channelEntries() const;

private:
    void run(Answer answer);
    void answerPending(const Answer& answer);
    void answerRequest(const std::filesystem::path& request, const Answer& answer);

    std::filesystem::path runtime_;
    std::filesystem::path channel_;
    AgentConnection connection_;
    std::optional<Posix::DirectoryWatch> watch_;
    int stopPipe_[2] = {-1, -1};
    std::set<std::filesystem::path> seen_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::vector<std::string>> received_;
};
