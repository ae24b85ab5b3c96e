#include "AgentShared/AgentCommand.h"
#include "AgentShared/HelperExitStatus.h"
#include "FakeAgentApp.h"
#include "HelperProcess.h"
#include "Platform/posix/RuntimeDirectory.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

constexpr int exitCode(HelperExitStatus status) {
    return static_cast<int>(status);
}

class HelperTest : public testing::Test {
protected:
    HelperProcess helper(const char* timeoutMilliseconds = "10000") const {
        return HelperProcess{{"XDG_RUNTIME_DIR=" + app.runtimeDirectory().string(),
                              std::string("QUORVEL_HELPER_TIMEOUT_MS=") + timeoutMilliseconds}};
    }
    void answerWith(std::optional<AgentResponse> response) {
        app.serve([response](const Arguments&) -> std::optional<std::string> {
            return response ? std::optional(response->encode()) : std::nullopt;
        });
    }
    void expectOnlyConnectionRecordLeft() const {
        EXPECT_EQ(app.channelEntries(), Arguments{"connection.json"});
    }

    FakeAgentApp app;
};

TEST_F(HelperTest, SuccessPrintsTheOutputOnStandardOutput) {
    answerWith(AgentResponse{true, R"({"app":"Quorvel","path":"\/a"})"});
    const auto run = helper().run({"status"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standardOutput, "{\"app\":\"Quorvel\",\"path\":\"\\/a\"}\n");
    EXPECT_EQ(run.standardError, "");
    expectOnlyConnectionRecordLeft();
}

TEST_F(HelperTest, FailurePrintsTheMessageOnStandardError) {
    answerWith(AgentCommand::failure("Unknown city ID. Run cities list."));
    const auto run = helper().run({"cities", "remove", "x"});
    EXPECT_EQ(run.status, exitCode(HelperExitStatus::commandFailed));
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError, "Unknown city ID. Run cities list.\n");
    expectOnlyConnectionRecordLeft();
}

TEST_F(HelperTest, StaleRecordGetsTheAppsExpiryMessage) {
    app.writeConnection({1, static_cast<std::int32_t>(getpid()), "/a", "OLD"});
    answerWith(AgentResponse{true, "{}"});
    const auto run = helper().run({"status"});
    EXPECT_EQ(run.status, exitCode(HelperExitStatus::commandFailed));
    EXPECT_EQ(run.standardError, "Connection expired. Reconnect to the running app.\n");
}

TEST_F(HelperTest, ArgumentVectorsReachTheAppUnchanged) {
    answerWith(AgentResponse{true, "[]"});
    const Arguments vectors[] = {
        {"--help", "cities"},
        {"--version", "", "a b"},
        {"cities", "add", "Europe/Paris", "--nickname", " \"Zoë\" /\\\n"},
        Arguments(16, std::string(4096, 'w')),
    };
    for (const auto& vector : vectors) {
        EXPECT_EQ(helper().run(vector).status, 0);
    }
    EXPECT_EQ(app.received(), std::vector<Arguments>(std::begin(vectors), std::end(vectors)));
    expectOnlyConnectionRecordLeft();
}

TEST_F(HelperTest, UnreadableAnswerIsReportedAndRemoved) {
    app.serve([](const Arguments&) { return std::optional<std::string>("{\"ok\":1}"); });
    const auto run = helper("2000").run({"status"});
    EXPECT_EQ(run.status, exitCode(HelperExitStatus::badResponse));
    EXPECT_EQ(run.standardOutput, "");
    expectOnlyConnectionRecordLeft();
}

TEST_F(HelperTest, NoAnswerInTimeRemovesTheRequest) {
    answerWith(std::nullopt);
    const auto run = helper("300").run({"status"});
    EXPECT_EQ(run.status, exitCode(HelperExitStatus::timedOut));
    EXPECT_EQ(run.standardError,
              "Quorvel did not answer within 0.3 seconds. Inspect current state before retrying "
              "a change.\n");
    EXPECT_EQ(app.received(), std::vector<Arguments>{{"status"}});
    expectOnlyConnectionRecordLeft();
}

std::int32_t endedProcessID() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

TEST_F(HelperTest, RefusesWithoutARunningApp) {
    const struct {
        const char* name;
        std::function<void(FakeAgentApp&)> prepare;
        HelperExitStatus status;
    } cases[] = {
        {"no record", [](FakeAgentApp& a) { fs::remove(a.channelDirectory() / "connection.json"); },
         HelperExitStatus::appNotRunning},
        {"ended process",
         [](FakeAgentApp& a) {
             a.writeConnection({1, endedProcessID(), "/a", "T"});
         },
         HelperExitStatus::appNotRunning},
        {"process group id",
         [](FakeAgentApp& a) {
             a.writeConnection({1, 0, "/a", "T"});
         },
         HelperExitStatus::appNotRunning},
        {"undecodable record",
         [](FakeAgentApp& a) {
             a.writeConnection({1, getpid(), "/a", "T\xff"});
         },
         HelperExitStatus::appNotRunning},
        {"no channel folder", [](FakeAgentApp& a) { fs::remove_all(a.channelDirectory()); },
         HelperExitStatus::noChannel},
    };
    for (const auto& c : cases) {
        FakeAgentApp app;
        c.prepare(app);
        const auto run =
            HelperProcess{{"XDG_RUNTIME_DIR=" + app.runtimeDirectory().string()}}.run({"status"});
        EXPECT_EQ(run.status, exitCode(c.status)) << c.name;
        EXPECT_NE(run.standardError.find("Start Quorvel"), std::string::npos) << c.name;
        if (fs::exists(app.channelDirectory())) {
            for (const auto& name : app.channelEntries()) {
                EXPECT_EQ(name, "connection.json") << c.name;
            }
        }
    }
}

TEST_F(HelperTest, RefusesWithoutARuntimeFolder) {
    if (RuntimeDirectory::resolve(nullptr, RuntimeDirectory::standardFallbackRoot)) {
        GTEST_SKIP() << "this machine's session runtime folder is usable; the refusal is tested "
                        "in a private mount namespace by the runtime fallback end-to-end test";
    }
    const auto run = HelperProcess{{"XDG_RUNTIME_DIR"}}.run({"status"});
    EXPECT_EQ(run.status, exitCode(HelperExitStatus::noChannel));
    EXPECT_NE(run.standardError.find("XDG_RUNTIME_DIR"), std::string::npos);
}

TEST_F(HelperTest, ArgumentsOutsideTheLimitsAreNotSent) {
    answerWith(AgentResponse{true, "{}"});
    const Arguments refused[] = {
        {},
        Arguments(17, "status"),
        {"cities", "search", std::string(4097, 'q')},
        {"cities", "search", "\xff"},
    };
    for (const auto& vector : refused) {
        const auto run = helper().run(vector);
        EXPECT_EQ(run.status, exitCode(HelperExitStatus::usage)) << vector.size();
        EXPECT_NE(run.standardError.find("Run quorvel --help."), std::string::npos);
    }
    EXPECT_TRUE(app.received().empty());
    expectOnlyConnectionRecordLeft();
}

TEST_F(HelperTest, OwnOptionsWorkWithoutTheApp) {
    const HelperProcess noChannel{{"XDG_RUNTIME_DIR"}};
    const auto help = noChannel.run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.standardOutput.find("  cities move <city-id> --before <other-city-id>\n"),
              std::string::npos);
    const auto version = noChannel.run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.standardOutput.rfind("quorvel ", 0), 0u);
}

} // namespace
