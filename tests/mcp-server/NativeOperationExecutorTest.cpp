/*
 * Tests NativeOperationExecutor, which runs a helper program inside an app bundle with an argument
 * vector and turns its exit status, output and error output into a Result. The fixture builds a
 * fake bundle under a mkdtemp root and points TMPDIR at a folder of its own, so each call's
 * per-operation folder can be inspected. TearDown then checks that no such folder is left behind.
 * Each test installs a shell script as the helper and checks how answers are chosen, how arguments
 * and script text reach it, and what happens when it cannot start, runs too long or is cancelled.
 * It also checks that concurrent calls are serialized.
 */
#include "mcp-server/NativeOperationExecutor.h"

#include "HelperPid.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Result = OperationExecutor::Result;

// Matches an uppercase version-4 UUID; the per-operation folder names tested below end with one.
const std::string uuidPattern =
    "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}";

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// A fake bundle whose helper is a shell script written by each test, and a temporary directory
// of its own for the executor, so leftovers of any call are visible.
class NativeOperationExecutorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the buffer becomes the path of the
        // created directory.
        std::string pattern = (fs::temp_directory_path() / "mcp-executor-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        bundle = root / "Quorvel.app";
        temporary = root / "tmp";
        fs::create_directories(bundle / "Contents" / "Helpers");
        fs::create_directories(temporary);
        // The previous TMPDIR is kept so TearDown can restore it, or unset it if there was none.
        if (const char* previous = std::getenv("TMPDIR")) {
            savedTemporary = previous;
        }
        ::setenv("TMPDIR", temporary.c_str(), 1);
    }

    void TearDown() override {
        // Runs after every test, so every kind of call, successful, failed, timed out or
        // cancelled, must remove its per-operation folder.
        EXPECT_EQ(operationFolders(), std::vector<std::string>{});
        if (savedTemporary) {
            ::setenv("TMPDIR", savedTemporary->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        fs::remove_all(root);
    }

    fs::path helperPath() const { return bundle / "Contents" / "Helpers" / "quorvel"; }

    // Rewrites the helper for each case, with mode 0755 by default; one test passes 0644 to make
    // it unrunnable.
    void installHelper(const std::string& body, fs::perms permissions = fs::perms(0755)) {
        std::ofstream(helperPath()) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(helperPath(), permissions);
    }

    // Lists only the direct entries of temporary, where the executor's folders go.
    std::vector<std::string> operationFolders() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temporary)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    fs::path root;
    fs::path bundle;
    fs::path temporary;
    std::optional<std::string> savedTemporary;
};

struct AnswerCase {
    const char* label;
    const char* helper;
    Result result;
};

// Exit 0 selects standard output. A nonzero exit or a signal selects error output and drops
// standard output. Text that is not valid UTF-8 is replaced by a fixed message without changing
// success. 2,100,000 bytes on either stream is the largest answer accepted, and one byte more
// gives a size failure.
const AnswerCase answerCases[] = {
    {"exit 0 with output", "printf 'hello\\n'", {true, "hello\n"}},
    {"exit 0 without output", "exit 0", {true, ""}},
    {"exit 2: the error text, output dropped",
     "echo ignored; printf 'bad thing\\n' >&2; exit 2",
     {false, "bad thing\n"}},
    {"multi-byte UTF-8 kept", "printf '\\303\\251 \\342\\234\\223'", {true, "\u00e9 \u2713"}},
    {"exit 0 with bytes that are not UTF-8",
     "printf 'ok\\377'",
     {true, "App response was not UTF-8."}},
    {"encoded surrogate is not UTF-8",
     "printf '\\355\\240\\200'",
     {true, "App response was not UTF-8."}},
    {"failure with bytes that are not UTF-8",
     "printf '\\300\\257' >&2; exit 1",
     {false, "App response was not UTF-8."}},
    {"ended by a signal", "echo partial >&2; kill -KILL $$", {false, "partial\n"}},
    {"exactly the largest answer",
     "head -c 2100000 /dev/zero | tr '\\0' x",
     {true, std::string(2'100'000, 'x')}},
    {"one byte more",
     "head -c 2100001 /dev/zero | tr '\\0' x",
     {false, "App response exceeded the supported size."}},
    {"one byte more on the error side",
     "head -c 2100001 /dev/zero >&2; exit 3",
     {false, "App response exceeded the supported size."}},
};

TEST_F(NativeOperationExecutorTest, AnswerFollowsExitStatusSizeAndEncoding) {
    NativeOperationExecutor executor(bundle);
    for (const auto& example : answerCases) {
        installHelper(example.helper);
        const auto result = executor.execute({"status"});
        EXPECT_EQ(result.success, example.result.success) << example.label;
        // EXPECT_TRUE rather than EXPECT_EQ keeps a two-megabyte mismatch out of the failure
        // message; only the first 200 characters are printed.
        EXPECT_TRUE(result.text == example.result.text)
            << example.label << ": " << result.text.substr(0, 200);
    }
}

TEST_F(NativeOperationExecutorTest, ArgumentsArriveElementByElement) {
    // Each argument is printed between angle brackets, so empty strings, spaces, newlines, dashes
    // and shell metacharacters arriving unchanged show that nothing split or expanded them.
    installHelper(R"(for word in "$@"; do printf '<%s>\n' "$word"; done)");
    NativeOperationExecutor executor(bundle);
    const auto result = executor.execute({"cities", "add", "", "--nickname", "--pinned",
                                          " two  words ", "line\nbreak", "$HOME", "*"});
    EXPECT_EQ(result,
              (Result{true, "<cities>\n<add>\n<>\n<--nickname>\n<--pinned>\n< two  words >\n"
                            "<line\nbreak>\n<$HOME>\n<*>\n"}));
}

TEST_F(NativeOperationExecutorTest, ConnectionFileGoesInFront) {
    installHelper(R"(printf '%s|' "$@")");
    // The third constructor argument puts --connection-file and its path before the call's own
    // arguments.
    NativeOperationExecutor executor(bundle, "quorvel", fs::path("/run/conn.json"));
    EXPECT_EQ(executor.execute({"cities", "list"}),
              (Result{true, "--connection-file|/run/conn.json|cities|list|"}));
}

TEST_F(NativeOperationExecutorTest, HelperRunsWithNullInputAndPrivateFiles) {
    // The script finds its per-operation folder from where its stdout points under /proc, then
    // reports modes. The folder must be 700 and output.json and error.json 600, with stdin bound
    // to /dev/null.
    installHelper(R"(output=$(readlink /proc/$$/fd/1)
folder=${output%/*}
stat -c '%a %n' "$folder" "$folder/output.json" "$folder/error.json"
readlink /proc/$$/fd/0)");
    NativeOperationExecutor executor(bundle);
    const auto result = executor.execute({"status"});
    // The folder name is a fixed prefix followed by a UUID, placed directly under TMPDIR.
    const auto folder = temporary.string() + "/tessom-mcp-" + uuidPattern;
    EXPECT_TRUE(result.success);
    EXPECT_TRUE(std::regex_match(result.text, std::regex("700 " + folder + "\n600 " + folder +
                                                         "/output.json\n600 " + folder +
                                                         "/error.json\n/dev/null\n")))
        << result.text;
}

struct ScriptCase {
    std::vector<std::string> arguments;
    std::string expected;
};

TEST_F(NativeOperationExecutorTest, ScriptTextTravelsAsPrivateFile) {
    // Echoes the arguments and, when the fourth is --file, prints the mode and contents of the
    // file named by the fifth.
    installHelper(R"(printf '%s|' "$@"
if [ "$4" = --file ]; then stat -c '%a' "$5"; cat "$5"; fi)");
    NativeOperationExecutor executor(bundle);
    const std::string file = temporary.string() + "/tessom-mcp-" + uuidPattern + "/script.txt";
    // For create and update with --text as the fourth argument and a value after it, the pair
    // becomes --file and a 0600 script.txt holding the text, even when it is empty. delete keeps
    // --text, and so does a --text with no value or in another position.
    const ScriptCase cases[] = {
        {{"scripts", "create", "tidy", "--text", "line 1\nline 2"},
         "scripts\\|create\\|tidy\\|--file\\|" + file + "\\|600\nline 1\nline 2"},
        {{"scripts", "update", "tidy", "--text", "", "--keep"},
         "scripts\\|update\\|tidy\\|--file\\|" + file + "\\|--keep\\|600\n"},
        {{"scripts", "delete", "tidy", "--text", "x"}, "scripts\\|delete\\|tidy\\|--text\\|x\\|"},
        {{"scripts", "create", "tidy", "--text"}, "scripts\\|create\\|tidy\\|--text\\|"},
        {{"scripts", "create", "--text", "tidy", "x"}, "scripts\\|create\\|--text\\|tidy\\|x\\|"},
    };
    for (const auto& example : cases) {
        const auto result = executor.execute(example.arguments);
        EXPECT_TRUE(result.success);
        EXPECT_TRUE(std::regex_match(result.text, std::regex(example.expected))) << result.text;
    }
}

TEST_F(NativeOperationExecutorTest, HelperThatCannotStartIsAFailedOperation) {
    NativeOperationExecutor executor(bundle);
    // Three ways the helper cannot start: absent, not executable, or a directory. Each must come
    // back as a failed Result whose text starts with the fixed prefix.
    const std::vector<std::function<void()>> breakages = {
        [] {},
        [this] { installHelper("exit 0", fs::perms(0644)); },
        [this] { fs::create_directory(helperPath()); },
    };
    for (const auto& breakHelper : breakages) {
        // Clears whatever the previous breakage left, file or directory, so each case starts with
        // no helper.
        fs::remove_all(helperPath());
        breakHelper();
        const auto result = executor.execute({"status"});
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.text.rfind("App operation failed: ", 0), 0u) << result.text;
    }
}

TEST_F(NativeOperationExecutorTest, MissingTemporaryDirectoryIsNotCreated) {
    installHelper("exit 0");
    // TMPDIR is pointed at a path that does not exist; the call must fail without creating it.
    const auto missing = temporary / "gone";
    ::setenv("TMPDIR", missing.c_str(), 1);
    const auto result = NativeOperationExecutor(bundle).execute({"status"});
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.text.rfind("App operation failed: ", 0), 0u) << result.text;
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(NativeOperationExecutorTest, ConcurrentCallsRunOneAfterAnother) {
    // Each call appends a start and an end line around a 0.3 s sleep, so interleaved lines would
    // mean the two helpers overlapped.
    installHelper(R"(echo "start $2" >> "$1"; sleep 0.3; echo "end $2" >> "$1")");
    const auto log = root / "log";
    NativeOperationExecutor executor(bundle);
    Result first;
    Result second;
    std::thread one([&] { first = executor.execute({log.string(), "one"}); });
    std::thread two([&] { second = executor.execute({log.string(), "two"}); });
    one.join();
    two.join();
    EXPECT_TRUE(first.success && second.success);
    const auto lines = readFile(log);
    // Either order passes; only interleaving fails.
    EXPECT_TRUE(lines == "start one\nend one\nstart two\nend two\n" ||
                lines == "start two\nend two\nstart one\nend one\n")
        << lines;
}

// Takes the full 25 s of the time limit. The helper is terminated and reaped before the call
// answers, so it is gone by then: a zombie or a survivor would still be listed.
TEST_F(NativeOperationExecutorTest, SlowHelperIsTerminatedAndReaped) {
    const auto pidFile = root / "pid";
    // The pid goes to a temporary name and is then renamed, so the reader never sees a partial
    // pid. exec keeps that pid for the sleep.
    installHelper(R"(echo $$ > "$1.tmp"; mv "$1.tmp" "$1"; exec sleep 30)");
    const auto result = NativeOperationExecutor(bundle).execute({pidFile.string()});
    EXPECT_EQ(result, (Result{false, "App operation timed out. Inspect current state before "
                                     "retrying a change."}));
    EXPECT_EQ(operationFolders(), std::vector<std::string>{});
    const std::string pid = helperPidWhenWritten(pidFile);
    ASSERT_FALSE(pid.empty());
    EXPECT_TRUE(processGone(pid)) << readFile("/proc/" + pid + "/stat");
}

// A cancelled call ends its helper at once (not at the time limit) and reaps it before it returns,
// so the helper cannot hold up the next call.
TEST_F(NativeOperationExecutorTest, CancelledCallEndsAndReapsItsHelper) {
    const auto pidFile = root / "pid";
    installHelper(R"(echo $$ > "$1.tmp"; mv "$1.tmp" "$1"; exec sleep 30)");
    NativeOperationExecutor executor(bundle);
    CallCancellation call;
    Result result;
    // The call runs on its own thread, so this thread can wait for the helper's pid and cancel
    // only once the helper is running.
    std::thread running([&] { result = executor.execute({pidFile.string()}, call); });
    const std::string pid = helperPidWhenWritten(pidFile);
    const auto started = std::chrono::steady_clock::now();
    call.cancel();
    running.join();
    ASSERT_FALSE(pid.empty());
    // Twenty seconds is below the 25 s time limit, so passing shows that cancellation, not the
    // timeout, ended the helper.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(processGone(pid));
}

// A call withdrawn (its client has gone before its turn) or cancelled runs no helper, and says so
// at once, even while another call holds the executor.
TEST_F(NativeOperationExecutorTest, CallThatMayNotStartRunsNoHelper) {
    // Touches its first argument to show it ran. With slow as the second, it polls for the release
    // file and gives up after at most 1000 rounds of 10 ms, about ten seconds.
    installHelper(R"(touch "$1"
if [ "$2" = slow ]; then
    i=0; while [ ! -e "$1.release" ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done
fi)");
    NativeOperationExecutor executor(bundle);
    CallCancellation cancelled;
    cancelled.cancel();
    CallCancellation withdrawn;
    withdrawn.withdraw();
    // Cancelled and withdrawn calls must get different texts, so the executor tells the two apart.
    const std::pair<const CallCancellation*, Result> cases[] = {
        {&cancelled, {false, "App operation was cancelled."}},
        {&withdrawn, {false, "App operation was not started: the client closed the connection."}},
    };
    const auto slow = root / "slow";
    std::atomic<bool> slowEnded = false;
    // Joined however the test leaves: the slow helper ends by itself within ten seconds.
    std::jthread running([&] {
        executor.execute({slow.string(), "slow"});
        slowEnded = true;
    });
    // Waiting until the slow helper has touched its file makes sure the executor is busy before
    // the refused calls are tried.
    ASSERT_TRUE(eventually([&] { return fs::exists(slow); })) << "the slow helper never started";
    for (const auto& [call, expected] : cases) {
        const auto marker = root / "ran";
        EXPECT_EQ(executor.execute({marker.string()}, *call), expected);
        // The refused call returned while the slow one was still running, so refusals do not queue
        // behind the running call.
        EXPECT_FALSE(slowEnded) << "it did not wait for the call under way";
        EXPECT_FALSE(fs::exists(marker));
    }
    // Creating the release file lets the slow helper end, so the thread can be joined.
    std::ofstream(root / "slow.release");
    running.join();
    // Repeated with the executor idle, showing the refusal does not depend on a call being under
    // way.
    for (const auto& [call, expected] : cases) {
        EXPECT_EQ(executor.execute({(root / "ran").string()}, *call), expected);
    }
    EXPECT_FALSE(fs::exists(root / "ran"));
}

} // namespace
