/*
 * Exercises the agent request channel end to end. Each test builds a controller over a real
 * directory inside a temporary folder, with a real zone store, an updater and a recording host. It
 * drops request entries into that directory by making them aside and renaming them in, then waits
 * on disk for the matching response file. The fixture derives response paths from request names.
 * It uses one well-formed `updates status` request as a marker whose answer marks the end of a
 * serving pass. The tests cover modes, start-up clean-up, which entries are answered or deleted,
 * token and access ordering, error reporting and release of the watch.
 */
#include "Automation/AgentControl.h"

#include "AgentShared/AgentChannel.h"
#include "AgentShared/AgentConnection.h"
#include "AgentShared/AgentRequest.h"
#include "IdleUpdateDriver.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "Platform/LoginItemAutostart.h"
#include "Platform/posix/UUID.h"
#include "RecordingAppHost.h"
#include "ScopedEnv.h"
#include "TemporaryFolder.h"
#include "TestBundle.h"
#include "TestEnvironment.h"
#include "Updates/AppUpdater.h"

#include <QDialog>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// What `updates status` answers while the updater has no feed: a vector whose answer is known.
const Words statusVector = {"updates", "status"};
// Compared byte for byte with response output, so key order, every false flag and the empty
// version must match exactly.
const std::string statusOutput =
    R"({"can-cancel":false,"can-check":false,"can-dismiss":false,"can-install":false,)"
    R"("message":"Updates are unavailable: No update feed is configured for this app.",)"
    R"("phase":"idle","version":""})";

// Reads raw bytes to end of file; an unopenable path gives an empty string, which callers then
// compare as content.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The stat result is not checked, so a missing path leaves the zeroed struct and yields 0, which
// fails any mode comparison.
mode_t modeOf(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    // Masking with 07777 keeps permission, setuid, setgid and sticky bits and drops the file-type
    // bits, so the result compares directly with 0700 or 0600.
    return status.st_mode & 07777;
}

// The default extension gives a name the controller serves; tests pass "Request" or "txt" to get a
// UUID name it must not serve.
std::string freshName(const char* extension = "request") {
    return Posix::UUID::random().text() + "." + extension;
}

// A controller over a real channel directory in the test's folder, with a real store and updater.
class AgentControlTest : public ::testing::Test {
protected:
    // The controller is built but not started, so each test can prepare the directory before
    // calling start(). Members initialise in declaration order, and control comes last, so
    // channelPath, store, updater, host and environment exist when makeControl reads them.
    AgentControlTest() : control(makeControl(channelPath)) {}

    // With nullopt the controller has no channel directory, which start() reports as an error.
    // Tests also use this to build a second controller over the same path.
    std::unique_ptr<AgentControl> makeControl(std::optional<std::string> directory) {
        return std::make_unique<AgentControl>(store, updater, host, environment.environment,
                                              std::move(directory));
    }

    std::string channel(const std::string& name) const { return channelPath + "/" + name; }
    // Carries the controller's current token, so the request passes the token check; the default
    // command has the fixed answer statusOutput.
    std::string requestText(const Words& arguments = statusVector) const {
        return AgentRequest{control->token(), arguments}.encode();
    }
    // Requests appear complete, as clients must place them: written aside, then renamed in.
    void place(const std::string& name, const std::string& content) const {
        // The single aside path is reused, since each call renames it away before returning.
        const std::string aside = folder.file("aside");
        std::ofstream(aside, std::ios::binary) << content;
        // Aside file and channel both live in the test folder, so the rename moves a finished file
        // in one step and the controller never reads a half-written request.
        fs::rename(aside, channel(name));
    }
    // Places a good request and waits for its answer: every file placed before it has been
    // served by then, since each run serves all pending files at once.
    bool serveMarker() {
        const std::string name = freshName();
        place(name, requestText());
        // False when no answer appears within the five-second wait.
        return waitForResponseTo(name);
    }
    bool waitForResponseTo(const std::string& requestName) {
        const std::string response = responsePath(requestName);
        // qWaitFor keeps processing events while polling, which lets the controller's directory
        // watch fire on this thread; it gives up after 5000 ms.
        return QTest::qWaitFor([&] { return fs::exists(response); }, 5000);
    }
    std::string responsePath(const std::string& requestName) const {
        // Drops everything from the last dot, so "X.request" maps to AgentChannel's response name
        // for "X".
        return channel(AgentChannel::responseName(requestName.substr(0, requestName.rfind('.'))));
    }
    std::optional<AgentResponse> responseTo(const std::string& requestName) const {
        // Decoded so tests compare the ok flag and output as one value.
        return AgentResponse::decode(readFile(responsePath(requestName)));
    }

    TemporaryFolder folder;
    // Config and data homes point into the test folder for the fixture's lifetime;
    // handoffDirectory is later expected under the data one.
    ScopedEnv configHome{"XDG_CONFIG_HOME", folder.file("config")};
    ScopedEnv dataHome{"XDG_DATA_HOME", folder.file("data")};
    DefaultsFile defaults{QString::fromStdString(folder.file("domain.plist"))};
    ZoneStore store{defaults};
    // Built with no extra settings; its canonical path is what the connection record must carry.
    QString bundle = TestBundle::make(folder.path(), {});
    // The idle driver plus a bundle naming no feed keeps the updater reporting the fixed
    // unavailable status.
    AppUpdater updater{defaults, bundle, std::make_unique<IdleUpdateDriver>()};
    RecordingAppHost host;
    LoginItemAutostart loginItem{QString::fromStdString(folder.file("autostart/entry.desktop")),
                                 QString::fromStdString(folder.file("Quorvel"))};
    TestEnvironment environment{bundle, loginItem};
    // Two levels under runtime, none of which exists before start(), so start() must create them.
    std::string channelPath = folder.file("runtime/container/AgentControl");
    std::unique_ptr<AgentControl> control;
};

TEST_F(AgentControlTest, StartPublishesTheConnectionRecordInAPrivateDirectory) {
    control->start();
    EXPECT_FALSE(control->error().has_value());
    // Both the channel directory and its parent must be owner-only, and the record file owner
    // read-write only.
    EXPECT_EQ(modeOf(channelPath), 0700U);
    EXPECT_EQ(modeOf(folder.file("runtime/container")), 0700U);
    EXPECT_EQ(modeOf(channel("connection.json")), 0600U);

    const auto record = AgentConnection::decode(readFile(channel("connection.json")));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->version, 1);
    EXPECT_EQ(record->processID, ::getpid());
    EXPECT_EQ(record->appPath, QFileInfo(bundle).canonicalFilePath().toStdString());
    EXPECT_EQ(record->token, control->token());
    // The token is two 36-character UUID texts joined, 72 characters in all; each half must parse.
    ASSERT_EQ(record->token.size(), 72U);
    EXPECT_TRUE(Posix::UUID::parse(record->token.substr(0, 36)));
    EXPECT_TRUE(Posix::UUID::parse(record->token.substr(36)));
    // A second controller over the same path gets its own token even without being started.
    EXPECT_NE(makeControl(channelPath)->token(), control->token()) << "a new token per launch";
}

TEST_F(AgentControlTest, StartRemovesOnlyLeftoverRequestsAndResponses) {
    fs::create_directories(channelPath);
    // Pre-creating the directory as 0755 checks that start() tightens an existing directory to
    // 0700 rather than only setting the mode on creation.
    fs::permissions(channelPath, fs::perms(0755));
    const std::string leftover = freshName();
    place(leftover, requestText());
    // At start, every .request or .response entry goes, even "not-a-uuid.request", which ordinary
    // serving leaves alone; the kept names differ only by case, plural or missing extension.
    const Words removed = {leftover, "old.response", "not-a-uuid.request"};
    const Words kept = {"notes.txt", "archive.requests", "README", freshName("Request")};
    for (const auto& name : removed)
        std::ofstream(channel(name)) << "{}";
    for (const auto& name : kept)
        std::ofstream(channel(name)) << "{}";

    control->start();
    // The marker's answer shows that start-up clean-up and one serving pass have both finished
    // before anything is checked.
    ASSERT_TRUE(serveMarker());
    EXPECT_EQ(modeOf(channelPath), 0700U);
    for (const auto& name : removed)
        EXPECT_FALSE(fs::exists(channel(name))) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(channel(name))) << name;
    // The leftover request is removed without an answer.
    EXPECT_FALSE(fs::exists(responsePath(leftover))) << "a request from before start is not served";
}

TEST_F(AgentControlTest, SecondStartChangesNothing) {
    control->start();
    struct stat first {};
    ::stat(channel("connection.json").c_str(), &first);
    // A response left after the first start would be removed by a second clean-up, so its survival
    // shows that no clean-up ran.
    std::ofstream(channel("unread.response")) << "{}";

    control->start();
    struct stat second {};
    ::stat(channel("connection.json").c_str(), &second);
    EXPECT_EQ(first.st_ino, second.st_ino) << "the record was not written again";
    EXPECT_TRUE(fs::exists(channel("unread.response"))) << "no second clean-up";
    EXPECT_TRUE(serveMarker());
}

TEST_F(AgentControlTest, StartWithoutADirectoryReportsSharingUnavailable) {
    const auto unavailable = makeControl(std::nullopt);
    // The spy counts emissions, so the error must be set once, with exactly one signal.
    QSignalSpy errorChanged(unavailable.get(), &AgentControl::errorChanged);
    unavailable->start();
    EXPECT_EQ(unavailable->error(),
              QStringLiteral(
                  "Local agent sharing is unavailable. Use a correctly signed Quorvel build."));
    EXPECT_EQ(errorChanged.count(), 1);
}

TEST_F(AgentControlTest, StartThatCannotCreateTheDirectoryReportsWhy) {
    // A plain file where a parent directory belongs makes directory creation fail with ENOTDIR,
    // whose system text "Not a directory" must appear in the error.
    std::ofstream(folder.file("plain-file")) << "";
    const auto blocked = makeControl(folder.file("plain-file/AgentControl"));
    blocked->start();
    ASSERT_TRUE(blocked->error().has_value());
    EXPECT_TRUE(
        blocked->error()->startsWith(QStringLiteral("Local agent connection unavailable: ")))
        << blocked->error()->toStdString();
    EXPECT_TRUE(blocked->error()->contains(QStringLiteral("Not a directory")));
}

TEST_F(AgentControlTest, RequestsAreAnsweredBesideThemAndRemoved) {
    control->start();
    const std::string upper = Posix::UUID::random().text();
    // Upper- and lower-case forms of one UUID are both served, so the name check accepts either
    // case of hex digits.
    const Words names = {upper + ".request",
                         QString::fromStdString(upper).toLower().toStdString() + ".request"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        place(name, requestText());
        ASSERT_TRUE(waitForResponseTo(name));
        EXPECT_EQ(responseTo(name), (AgentResponse{true, statusOutput}));
        // Each answer is owner read-write only, and the request is removed once answered.
        EXPECT_EQ(modeOf(responsePath(name)), 0600U);
        EXPECT_FALSE(fs::exists(channel(name)));
    }
}

TEST_F(AgentControlTest, RequestFilesFailingTheChecksAreDeletedUnanswered) {
    control->start();
    const std::string valid = requestText();
    // Trailing spaces keep the JSON valid, so padding isolates the size check; callers pass sizes
    // above the encoded request's length.
    const auto padded = [&valid](std::size_t size) {
        return valid + std::string(size - valid.size(), ' ');
    };
    // Outside the channel directory, so the link cases can show that the link is removed while its
    // target stays.
    const std::string linkTarget = folder.file("target.request");
    std::ofstream(linkTarget) << valid;
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        bool answered;
    };
    const auto withContent = [](std::string content) {
        return [content](const std::string& path) { std::ofstream(path) << content; };
    };
    // The size limit is inclusive: 32768 bytes is answered and 32769 deleted. The NUL case expects
    // an answer because the escaped NUL stays inside a valid argument; only the answer's existence
    // is checked here.
    const std::vector<Case> cases = {
        {"ExactlyTheLimit", withContent(padded(32768)), true},
        {"OverTheLimit", withContent(padded(32769)), false},
        {"Empty", withContent(""), false},
        {"NotJSON", withContent("{\"token\":"), false},
        {"ArgumentNotText",
         withContent(R"({"token":")" + control->token() + R"(","arguments":[1]})"), false},
        {"SymbolicLink", [&](const std::string& path) { fs::create_symlink(linkTarget, path); },
         false},
        {"NotARegularFile", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); }, false},
        {"SecondHardLink", [&](const std::string& path) { fs::create_hard_link(linkTarget, path); },
         false},
        {"EmptyFolder", [](const std::string& path) { fs::create_directory(path); }, false},
        {"LoneSurrogate",
         withContent(R"({"token":")" + control->token() + R"(","arguments":["\ud800"]})"), false},
        {"NulInArgument",
         withContent(R"({"token":")" + control->token() + R"(","arguments":["status\u0000"]})"),
         true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string name = freshName();
        const std::string aside = folder.file("aside-entry");
        // Each entry is finished aside and then renamed in, so the controller first sees it
        // already of the chosen kind.
        testCase.make(aside);
        fs::rename(aside, channel(name));
        ASSERT_TRUE(serveMarker());
        // symlink_status checks the entry itself, so a remaining link counts as present even if
        // its target were gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(channel(name)))) << "the entry is removed";
        EXPECT_EQ(fs::exists(responsePath(name)), testCase.answered);
    }
    // Deleting the link and the second hard link must leave the target's content unchanged.
    EXPECT_EQ(readFile(linkTarget), valid) << "a link's target is left alone";
}

// A folder holding a file is kept whether it existed at start or arrived while serving, unlike the
// empty folder above, which is removed.
TEST_F(AgentControlTest, FolderNamedAsARequestKeepsWhatItHolds) {
    fs::create_directories(channelPath);
    const std::string atStart = freshName();
    fs::create_directories(channel(atStart));
    std::ofstream(channel(atStart + "/notes.txt")) << "mine";
    control->start();
    const std::string whileServing = freshName();
    fs::create_directories(folder.file("aside-folder"));
    std::ofstream(folder.file("aside-folder/notes.txt")) << "mine";
    fs::rename(folder.file("aside-folder"), channel(whileServing));
    ASSERT_TRUE(serveMarker());
    for (const auto& name : {atStart, whileServing}) {
        EXPECT_EQ(readFile(channel(name + "/notes.txt")), "mine") << name;
        EXPECT_FALSE(fs::exists(responsePath(name))) << name;
    }
}

TEST_F(AgentControlTest, RequestOfAnotherUserIsDeletedUnanswered) {
    control->start();
    const std::string aside = folder.file("foreign");
    std::ofstream(aside) << requestText();
    // The chown needs privilege; without it the test is skipped rather than run with a file the
    // controller would accept.
    if (::chown(aside.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "changing a file's owner is not permitted here";
    const std::string name = freshName();
    fs::rename(aside, channel(name));
    ASSERT_TRUE(serveMarker());
    EXPECT_FALSE(fs::exists(channel(name)));
    EXPECT_FALSE(fs::exists(responsePath(name)));
}

TEST_F(AgentControlTest, FilesThatAreNotRequestsAreLeftAlone) {
    control->start();
    // A braced UUID, an upper-case extension and a txt file are left in place unanswered during
    // serving, as is a non-UUID name, which start() itself would delete.
    const Words names = {"not-a-uuid.request", "{" + Posix::UUID::random().text() + "}.request",
                         freshName("Request"), freshName("txt")};
    for (const auto& name : names)
        place(name, requestText());
    ASSERT_TRUE(serveMarker());
    for (const auto& name : names) {
        EXPECT_TRUE(fs::exists(channel(name))) << name;
        EXPECT_FALSE(fs::exists(responsePath(name))) << name;
    }
}

TEST_F(AgentControlTest, TokenIsCheckedBeforeTheAccessSwitch) {
    control->start();
    const std::string expired = "Connection expired. Reconnect to the running app.";
    const std::string disabled = "Local agent access is disabled. Enable it in Settings > General.";
    struct Case {
        bool currentToken;
        bool accessEnabled;
        std::string message;
    };
    for (const Case& testCase :
         {Case{false, true, expired}, Case{true, false, disabled}, Case{false, false, expired}}) {
        SCOPED_TRACE(testCase.message + (testCase.accessEnabled ? " (access on)" : ""));
        // The switch is set before every case, so the store's state from the previous case does
        // not carry over.
        store.setAgentAccessEnabled(testCase.accessEnabled);
        const std::string token =
            testCase.currentToken ? control->token() : AgentConnection::makeToken();
        const std::string name = freshName();
        place(name, AgentRequest{token, statusVector}.encode());
        ASSERT_TRUE(waitForResponseTo(name));
        EXPECT_EQ(responseTo(name),
                  (AgentResponse{false, R"({"error":")" + testCase.message + R"("})"}));
        EXPECT_FALSE(fs::exists(channel(name)));
    }
}

// The app takes a request under a hidden name before it runs the command; a client that stops
// waiting removes that name, and then no answer is left behind for nobody to read.
TEST_F(AgentControlTest, NoAnswerIsWrittenForAClientThatWithdrewWhileTheCommandRan) {
    control->start();
    const std::string name = freshName();
    // The hidden name the controller moves a request to before running its command.
    const std::string taken = AgentChannel::takenRequestName(name);
    bool takenWhileRunning = false;
    // Runs inside the command: it records that only the taken name exists, then removes it as a
    // withdrawing client would.
    host.onShowSettingsTab = [&](const QString&) {
        takenWhileRunning = fs::exists(channel(taken)) && !fs::exists(channel(name));
        fs::remove(channel(taken));
    };
    place(name, requestText({"app", "settings", "General"}));
    // The marker shows the withdrawn request's pass has finished.
    ASSERT_TRUE(serveMarker());
    EXPECT_TRUE(takenWhileRunning);
    EXPECT_EQ(host.shownTabs, QStringList{QStringLiteral("General")}) << "the command ran";
    EXPECT_FALSE(fs::exists(responsePath(name)));
    EXPECT_FALSE(fs::exists(channel(name)));
}

// A global because the handler must be a captureless lambda to convert to Qt's message-handler
// function pointer.
std::vector<std::string> warnings;

TEST_F(AgentControlTest, AnAnswerThatCannotBeWrittenIsLoggedOnce) {
    control->start();
    const std::string name = freshName();
    // A folder holding something cannot be replaced by the answer file.
    fs::create_directories(responsePath(name) + "/kept");
    warnings.clear();
    // The previous handler is kept so the process-wide handler can be restored.
    const auto previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg)
                warnings.push_back(message.toStdString());
        });
    place(name, requestText());
    const bool served = serveMarker();
    // Restored before any ASSERT, since a failing ASSERT returns early and would leave the handler
    // installed for later tests.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(served);
    // Exactly one warning: the marker's own answer is written normally and adds none.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings.front().find("Cannot write " + responsePath(name) + ": "), std::string::npos)
        << warnings.front();
    EXPECT_FALSE(fs::exists(channel(name)));
    // A failed write still leaves neither the request nor its taken name behind.
    EXPECT_FALSE(fs::exists(channel(AgentChannel::takenRequestName(name))));
}

TEST_F(AgentControlTest, BurstOfRequestsIsAnsweredWhole) {
    control->start();
    Words names(50);
    // All 50 files are written first, so the renames that follow happen in quick succession and
    // many arrive during one pass.
    for (auto& name : names) {
        name = freshName();
        std::ofstream(folder.file(name)) << requestText();
    }
    for (const auto& name : names)
        fs::rename(folder.file(name), channel(name));
    for (const auto& name : names) {
        ASSERT_TRUE(waitForResponseTo(name)) << name;
        EXPECT_EQ(responseTo(name), (AgentResponse{true, statusOutput}));
        EXPECT_FALSE(fs::exists(channel(name)));
    }
}

TEST_F(AgentControlTest, RequestsAreServedWhileAModalDialogRuns) {
    control->start();
    const std::string name = freshName();
    // exec() runs the dialog's own event loop; the controller must keep serving inside it.
    QDialog dialog;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (fs::exists(responsePath(name)))
            dialog.done(QDialog::Accepted);
    });
    // Fires once exec() is running, so the request is placed from within the modal loop.
    QTimer::singleShot(0, &dialog, [&] {
        place(name, requestText());
        poll.start(10);
    });
    // After five seconds the dialog is rejected, which fails the Accepted check instead of
    // hanging.
    QTimer::singleShot(5000, &dialog, &QDialog::reject);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

TEST_F(AgentControlTest, ObservedStateChangesOnlyOnNewValues) {
    EXPECT_EQ(control->settingsTab(), QStringLiteral("Cities"));
    QSignalSpy tabChanged(control.get(), &AgentControl::settingsTabChanged);
    // Setting the current value "Cities" again emits nothing; only the change to "General" counts.
    control->setSettingsTab(QStringLiteral("Cities"));
    control->setSettingsTab(QStringLiteral("General"));
    EXPECT_EQ(tabChanged.count(), 1);

    QSignalSpy enabledChanged(control.get(), &AgentControl::enabledChanged);
    const bool initially = control->enabled();
    // The change writes through to the store as well as to the controller's enabled value.
    control->setEnabled(!initially);
    EXPECT_EQ(store.agentAccessEnabled(), !initially);
    EXPECT_EQ(control->enabled(), !initially);
    EXPECT_EQ(enabledChanged.count(), 1);

    EXPECT_EQ(control->handoffDirectory().toStdString(),
              folder.file("data/Quorvel/AgentControl/Conversations"));
}

TEST_F(AgentControlTest, DestroyingTheControllerReleasesItsWatch) {
    // Counts entries of /proc/self/fd; the iterator's own descriptor is open during both counts,
    // so it cancels out.
    const auto openDescriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto before = openDescriptors();
    control->start();
    // start() opens at least one descriptor for its watch, and destroying the controller must
    // close every one.
    EXPECT_GT(openDescriptors(), before);
    control.reset();
    EXPECT_EQ(openDescriptors(), before);
}

} // namespace
