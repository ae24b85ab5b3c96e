#include "AgentShared/AgentChannel.h"
#include "AgentShared/AgentCommand.h"
#include "AgentShared/HelperExitStatus.h"
#include "Eventually.h"
#include "FakeAgentApp.h"
#include "HelperProcess.h"
#include "Platform/posix/RuntimeDirectory.h"

#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

// HelperRun.status is a plain int, so exit statuses are compared as ints.
constexpr int exitCode(HelperExitStatus status) {
    return static_cast<int>(status);
}

class HelperTest : public testing::Test {
protected:
    // The timeout is passed as text in milliseconds; tests pass a shorter or longer one to set how
    // long the helper waits.
    HelperProcess helper(const char* timeoutMilliseconds = "10000") const {
        return HelperProcess{{"XDG_RUNTIME_DIR=" + app.runtimeDirectory().string(),
                              std::string("QUORVEL_HELPER_TIMEOUT_MS=") + timeoutMilliseconds}};
    }
    // With no response, the app takes each request and never answers it; otherwise every request
    // gets the same encoded response, whatever its arguments.
    void answerWith(std::optional<AgentResponse> response) {
        app.serve([response](const Arguments&) -> std::optional<std::string> {
            return response ? std::optional(response->encode()) : std::nullopt;
        });
    }
    // Each run must clean up its request, any taken request and any response, leaving only the
    // record.
    void expectOnlyConnectionRecordLeft() const {
        EXPECT_EQ(app.channelEntries(), Arguments{"connection.json"});
    }

    FakeAgentApp app;
};

TEST_F(HelperTest, SuccessPrintsTheOutputOnStandardOutput) {
    // The output is expected back byte for byte plus a newline, with its "\/" escape kept, so the
    // helper prints it as received.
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
    // The pid (this test) and the app path make the record otherwise acceptable, but its token
    // "OLD" is not the one the app answers to, so the rejection comes from the app.
    app.writeConnection(
        {1, static_cast<std::int32_t>(getpid()), FakeAgentApp::programFolder(), "OLD"});
    answerWith(AgentResponse{true, "{}"});
    const auto run = helper().run({"status"});
    EXPECT_EQ(run.status, exitCode(HelperExitStatus::commandFailed));
    EXPECT_EQ(run.standardError, "Connection expired. Reconnect to the running app.\n");
}

TEST_F(HelperTest, ArgumentVectorsReachTheAppUnchanged) {
    answerWith(AgentResponse{true, "[]"});
    // The last vector has 16 arguments of 4096 bytes, exactly at the limits; one more argument or
    // one more byte is refused in ArgumentsOutsideTheLimitsAreNotSent.
    const Arguments vectors[] = {
        {"--help", "cities"},
        {"--version", "", "a b"},
        {"cities", "add", "Europe/Paris", "--nickname", " \"Zoë\" /\\\n"},
        Arguments(16, std::string(4096, 'w')),
    };
    for (const auto& vector : vectors) {
        EXPECT_EQ(helper().run(vector).status, 0);
    }
    // Each vector must arrive exactly once and in the order it was sent.
    EXPECT_EQ(app.received(), std::vector<Arguments>(std::begin(vectors), std::end(vectors)));
    expectOnlyConnectionRecordLeft();
}

TEST_F(HelperTest, UnreadableAnswerIsReportedAndRemoved) {
    // This answer does not decode as a response, so the helper must report badResponse and still
    // remove the file.
    app.serve([](const Arguments&) { return std::optional<std::string>("{\"ok\":1}"); });
    const auto run = helper("2000").run({"status"});
    EXPECT_EQ(run.status, exitCode(HelperExitStatus::badResponse));
    EXPECT_EQ(run.standardOutput, "");
    expectOnlyConnectionRecordLeft();
}

// At its deadline the helper withdraws its request. A request the app never took cannot run
// later; one the app took may have run, and the agent is told so.
TEST_F(HelperTest, NoAnswerInTimeWithdrawsTheRequest) {
    const struct {
        const char* label;
        bool appTakesRequests;
        std::string message;
    } cases[] = {
        {"taken, never answered", true,
         "Quorvel did not answer within 0.3 seconds. Inspect current state before retrying a "
         "change.\n"},
        {"never taken", false,
         "Quorvel did not take up the command within 0.3 seconds; nothing was changed.\n"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.label);
        // A fresh app for each case gives it an empty channel; without serve, nothing takes the
        // request.
        FakeAgentApp app;
        if (example.appTakesRequests) {
            app.serve([](const Arguments&) { return std::nullopt; });
        }
        // A 300 ms deadline is what gives the "0.3 seconds" in both messages.
        const auto run = HelperProcess{{"XDG_RUNTIME_DIR=" + app.runtimeDirectory().string(),
                                        "QUORVEL_HELPER_TIMEOUT_MS=300"}}
                             .run({"status"});
        EXPECT_EQ(run.status, exitCode(HelperExitStatus::timedOut));
        EXPECT_EQ(run.standardError, example.message);
        // An app that takes requests records the one vector it took; one that never takes them
        // records none.
        EXPECT_EQ(app.received().size(), example.appTakesRequests ? 1u : 0u);
        EXPECT_EQ(app.channelEntries(), Arguments{"connection.json"});
    }
}

// The name of the one request file in the channel, once the helper has published it; empty, and
// a failure of the test, when it never comes.
std::string publishedRequest(const FakeAgentApp& app) {
    // Names starting with '.' are skipped, so a hidden or taken request never counts as published.
    std::string request;
    const bool published = eventually([&] {
        for (const auto& name : app.channelEntries()) {
            if (name.ends_with(".request") && name.front() != '.') {
                request = name;
                return true;
            }
        }
        return false;
    });
    if (!published) {
        ADD_FAILURE() << "the helper published no request";
    }
    return request;
}

// What the app has done with a request when the helper is stopped, done by the test in the app's
// place: the helper must leave nothing behind and say whether the command may have run.
enum class AppProgress { notTaken, running, answerOnItsWay, answerBeingWritten };

// What the helper says when the app had got this far.
struct ProgressCase {
    const char* label;
    AppProgress progress;
    std::string message;
};

// notTaken leaves the request alone. running renames it to its taken name, as the app does when it
// takes a request. The two answer stages also remove the taken file, as the app does before
// writing a response; they differ only in whether the caller then writes that response.
void advance(const FakeAgentApp& app, const std::string& request, AppProgress progress) {
    const auto channel = app.channelDirectory();
    if (progress != AppProgress::notTaken) {
        fs::rename(channel / request, channel / AgentChannel::takenRequestName(request));
    }
    if (progress == AppProgress::answerOnItsWay || progress == AppProgress::answerBeingWritten) {
        fs::remove(channel / AgentChannel::takenRequestName(request));
    }
}

void writeAnswer(const FakeAgentApp& app, const std::string& request) {
    const auto channel = app.channelDirectory();
    // The base is the name up to its first '.', for example "abc.request" gives "abc".
    const auto base = request.substr(0, request.find('.'));
    // The response is written under a scratch name and then renamed, so the helper never sees it
    // half written.
    std::ofstream(channel / ("aside")) << AgentResponse{true, "{}"}.encode();
    fs::rename(channel / "aside", channel / AgentChannel::responseName(base));
}

TEST_F(HelperTest, StoppedHelperWithdrawsItsRequest) {
    const std::string unknown =
        "Stopped while Quorvel was carrying out the command. Inspect current state before "
        "retrying a change.\n";
    const ProgressCase cases[] = {
        {"not taken", AppProgress::notTaken,
         "Stopped before Quorvel took up the command; nothing was changed.\n"},
        {"running", AppProgress::running, unknown},
        // Taken, run and released: the answer comes, and is removed when it does.
        {"answer on its way", AppProgress::answerOnItsWay, unknown},
        {"answer never written", AppProgress::answerBeingWritten, unknown},
    };
    // Three signals times four stages makes twelve runs, each with its own app and helper.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (const auto& example : cases) {
            SCOPED_TRACE(std::string(example.label) + ", signal " + std::to_string(signal));
            FakeAgentApp app;
            auto started =
                HelperProcess{{"XDG_RUNTIME_DIR=" + app.runtimeDirectory().string()}}.start(
                    {"cities", "add", "Asia/Tokyo"});
            const std::string request = publishedRequest(app);
            ASSERT_FALSE(request.empty());
            // The stage is set after the request is published and before the signal, so the helper
            // is stopped while the app is at exactly that stage.
            advance(app, request, example.progress);
            ::kill(started.pid(), signal);
            // Here the answer arrives only after the signal, so the stopped helper has to wait for
            // it and remove it before ending.
            if (example.progress == AppProgress::answerOnItsWay) {
                writeAnswer(app, request);
            }
            const auto run = started.wait();
            // After cleaning up, the helper must still end by the same signal it received.
            EXPECT_EQ(run.signal, signal);
            EXPECT_EQ(run.standardError, example.message);
            EXPECT_EQ(app.channelEntries(), Arguments{"connection.json"});
        }
    }
}

// Once the helper has read the app's answer (and so removed it), a stop no longer ends it: the
// answer is all that tells what the app did. The answer is larger than the pipe the test reads
// only later, so the helper is still printing it when the stop comes.
TEST_F(HelperTest, AStopWhileTheAnswerIsPrintedDoesNotCutItShort) {
    // 1 << 20 characters plus two quotes makes 1048578 bytes, and 1048579 once the newline is
    // printed.
    const std::string output = "\"" + std::string(1 << 20, 'x') + "\"";
    answerWith(AgentResponse{true, output});
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        auto started = helper().start({"status"});
        // Nothing is read after the first bytes arrive, so the pipe fills and the helper is still
        // blocked printing when the signal comes.
        started.waitUntilPrinting();
        ::kill(started.pid(), signal);
        const auto run = started.wait();
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, 0);
        // A size message is used instead of EXPECT_EQ, so a failure does not dump a megabyte of
        // output.
        EXPECT_TRUE(run.standardOutput == output + "\n")
            << run.standardOutput.size() << " bytes printed of " << output.size() + 1;
    }
    expectOnlyConnectionRecordLeft();
}

// A request withdrawn before the app took it is never carried out, even once the app is back.
TEST_F(HelperTest, WithdrawnRequestNeverRunsOnceTheAppIsBack) {
    // The fixture's app is not serving yet, so the request is published but never taken.
    auto started = helper().start({"cities", "add", "Asia/Tokyo"});
    ASSERT_FALSE(publishedRequest(app).empty());
    ::kill(started.pid(), SIGTERM);
    EXPECT_EQ(started.wait().signal, SIGTERM);
    // Serving begins only after the helper has withdrawn its request, so "status" being the only
    // vector received shows the withdrawn command never ran.
    answerWith(AgentResponse{true, "{}"});
    EXPECT_EQ(helper().run({"status"}).status, 0);
    EXPECT_EQ(app.received(), std::vector<Arguments>{{"status"}});
    expectOnlyConnectionRecordLeft();
}

// The helper follows the app's process: when it ends before answering (a crash, a quit, an
// update's relaunch), the helper stops waiting at once, withdraws its request and says whether the
// command may have been carried out.
TEST_F(HelperTest, AppThatEndsBeforeAnsweringIsReported) {
    const ProgressCase cases[] = {
        {"not taken", AppProgress::notTaken,
         "Quorvel quit before answering. Run status to see whether it is running again.\n"},
        {"running", AppProgress::running,
         "Quorvel quit while carrying out the command. Inspect current state before retrying a "
         "change.\n"},
        {"answer never written", AppProgress::answerBeingWritten,
         "Quorvel quit while carrying out the command. Inspect current state before retrying a "
         "change.\n"},
    };
    for (const auto& [label, progress, message] : cases) {
        SCOPED_TRACE(label);
        FakeAgentApp app;
        // The child stops itself at once and stays stopped until SIGKILL, which gives the record a
        // live pid whose end the test controls; being a fork of the test, it runs the same
        // program.
        const pid_t stoppedApp = fork();
        if (stoppedApp == 0) {
            raise(SIGSTOP);
            _exit(0);
        }
        // Only the pid changes; the token stays the one the app answers to.
        app.writeConnection({1, stoppedApp, FakeAgentApp::programFolder(), app.connection().token});
        auto started = HelperProcess{{"XDG_RUNTIME_DIR=" + app.runtimeDirectory().string()}}.start(
            {"cities", "add", "Asia/Tokyo"});
        advance(app, publishedRequest(app), progress);
        ::kill(stoppedApp, SIGKILL);
        const auto run = started.wait();
        waitpid(stoppedApp, nullptr, 0);
        // Every stage ends with appNotRunning; only the message tells whether the command was
        // taken.
        EXPECT_EQ(run.status, exitCode(HelperExitStatus::appNotRunning));
        EXPECT_EQ(run.standardError, message);
        EXPECT_EQ(app.channelEntries(), Arguments{"connection.json"});
    }
}

// `app quit` answers first and then ends: the answer still counts.
TEST_F(HelperTest, AnswerWrittenJustBeforeTheAppEndedIsPrinted) {
    const pid_t quittingApp = fork();
    if (quittingApp == 0) {
        raise(SIGSTOP);
        _exit(0);
    }
    app.writeConnection({1, quittingApp, FakeAgentApp::programFolder(), app.connection().token});
    auto started = helper().start({"app", "quit"});
    const std::string request = publishedRequest(app);
    ASSERT_FALSE(request.empty());
    advance(app, request, AppProgress::answerOnItsWay);
    writeAnswer(app, request);
    ::kill(quittingApp, SIGKILL);
    const auto run = started.wait();
    waitpid(quittingApp, nullptr, 0);
    EXPECT_EQ(run.status, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, "{}\n");
    expectOnlyConnectionRecordLeft();
}

// The child is reaped before its pid is returned, so the pid names a process that has ended.
std::int32_t endedProcessID() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

// A record left by an app that ended can name a process ID some other program has by now: the
// helper refuses at once instead of waiting for an answer that never comes.
TEST_F(HelperTest, RecordOfAProcessRunningAnotherProgramIsRefusedAtOnce) {
    const std::string program = FakeAgentApp::programFolder();
    // With a program folder such as "/x/tests", these are an unrelated path, "/x/test" and
    // "/x/tests/Quorvel.app", so neither a shorter prefix nor a longer path counts as a match.
    const std::string elsewhere[] = {"/opt/Quorvel.app", program.substr(0, program.size() - 1),
                                     program + "/Quorvel.app"};
    answerWith(AgentResponse{true, "{}"});
    for (const auto& appPath : elsewhere) {
        SCOPED_TRACE(appPath);
        // The pid is this live test process, whose program folder is not the record's appPath.
        app.writeConnection({1, getpid(), appPath, app.connection().token});
        // With a 60 s deadline, a helper that waited would end much later and with timedOut, so
        // appNotRunning shows it refused before sending anything.
        const auto run = helper("60000").run({"status"});
        EXPECT_EQ(run.status, exitCode(HelperExitStatus::appNotRunning));
        EXPECT_EQ(run.standardError, "Quorvel is not running: process " + std::to_string(getpid()) +
                                         " is another program. Start Quorvel and try again.\n");
    }
    EXPECT_TRUE(app.received().empty());
    expectOnlyConnectionRecordLeft();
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
             // A pid of 0 in kill() addresses the caller's process group, not one process.
             a.writeConnection({1, 0, "/a", "T"});
         },
         HelperExitStatus::appNotRunning},
        {"undecodable record",
         [](FakeAgentApp& a) {
             // The token ends with the single byte 0xff, which is not valid UTF-8.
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
        // The "no channel folder" case removes the directory, so its entries are listed only when
        // it still exists.
        if (fs::exists(app.channelDirectory())) {
            for (const auto& name : app.channelEntries()) {
                EXPECT_EQ(name, "connection.json") << c.name;
            }
        }
    }
}

TEST_F(HelperTest, RefusesWithoutARuntimeFolder) {
    // When the session runtime folder is usable, the helper falls back to it and this refusal
    // cannot happen here.
    if (RuntimeDirectory::resolve(nullptr, RuntimeDirectory::standardFallbackRoot)) {
        GTEST_SKIP() << "this machine's session runtime folder is usable; the refusal is tested "
                        "in a private mount namespace by the runtime fallback end-to-end test";
    }
    // "XDG_RUNTIME_DIR" without '=' removes the variable from the child's environment.
    const auto run = HelperProcess{{"XDG_RUNTIME_DIR"}}.run({"status"});
    EXPECT_EQ(run.status, exitCode(HelperExitStatus::noChannel));
    EXPECT_NE(run.standardError.find("XDG_RUNTIME_DIR"), std::string::npos);
    // The message must name the fallback folder /run/user/<effective uid> that the helper tried.
    EXPECT_NE(run.standardError.find("/run/user/" + std::to_string(geteuid())), std::string::npos)
        << "the fallback folder that was tried is named";
}

TEST_F(HelperTest, ArgumentsOutsideTheLimitsAreNotSent) {
    answerWith(AgentResponse{true, "{}"});
    // An empty vector, 17 arguments, a 4097-byte argument and a lone 0xff byte: each is just past
    // a limit that ArgumentsVectorsReachTheAppUnchanged stays within.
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
    // Without a runtime folder these options can only succeed if they never touch the channel.
    const HelperProcess noChannel{{"XDG_RUNTIME_DIR"}};
    const auto help = noChannel.run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.standardOutput.find("  cities move <city-id> --before <other-city-id>\n"),
              std::string::npos);
    const auto version = noChannel.run({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind from position 0 returns 0 only when the output starts with "quorvel ".
    EXPECT_EQ(version.standardOutput.rfind("quorvel ", 0), 0u);
}

} // namespace
