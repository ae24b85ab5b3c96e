/*
 * Installs copies of the build's app bundle as numbered versions and drives the update machinery
 * end to end through the helper's `updates` commands. The fixture makes a signing key with the
 * release tool and installs bundle 1.0 under installed/. publish() builds, archives and signs
 * newer bundles into served/, and writeFeed() turns their item texts into the appcast the local
 * UpdateServer offers. startApp() launches the installed app and waits for `status`, while reach()
 * polls the phase and records each one in `phases`. Results are read from the installed
 * Info.plist, from the folder beside the bundle, from /proc (children, memory, namespaces) and
 * from the server's request log.
 */
#include "AppProcess.h"
#include "HelperProcess.h"
#include "Platform/PlistValue.h"
#include "ReleaseTool.h"
#include "TemporaryFolder.h"
#include "TestArchive.h"
#include "TestPictures.h"
#include "UpdateServer.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The processes whose parent is this one, by their /proc entries.
std::vector<pid_t> children() {
    // A process name sits in parentheses and may itself hold spaces or ')', so the fields are read
    // after the last ')'. For "123 (a b) S 456 ...", the text after ") " gives state S and parent
    // 456. A process gone before its stat is read yields an empty line and is skipped.
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto end = line.rfind(')');
        if (end == std::string::npos)
            continue;
        std::istringstream fields(line.substr(end + 2));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        if (parent == ::getpid())
            found.push_back(std::stoi(name));
    }
    return found;
}

// The version is empty when the bundle's Info.plist cannot be opened or parsed.
QString infoVersion(const std::string& bundle) {
    QFile file(QString::fromStdString(bundle + "/Contents/Info.plist"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto info = PlistValue::fromBytes(file.readAll());
    return info ? info->toDictionary().at(QStringLiteral("CFBundleVersion")).toString() : QString();
}

} // namespace

// Copies of the build's bundle as versions of one app: "1.0" installed and running in a test
// environment of its own, newer ones packed, signed and offered by quorvel-release through a feed
// on 127.0.0.1. The relaunched app is a grandchild; this process adopts it as a subreaper, so it
// can be stopped and reaped like the rest.
class UpdateEndToEndTest : public ::testing::Test {
protected:
    // As a subreaper, this process inherits the relaunched app when its parent exits, so TearDown
    // can reap it. The key is generated before makeBundle because every bundle embeds the public
    // key. The helper is the installed bundle's own program.
    void SetUp() override {
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        for (const char* name : {"served", "installed", "builds"})
            fs::create_directory(root.file(name));
        for (const auto& [name, value] : environment)
            helper.environment.push_back(name + "=" + value);
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
            helper.environment.push_back(name);
        publicKey = firstLine(releaseTool({"generate-keys", root.file("private.key")}));
        installed = makeBundle(root.file("installed"), "1.0");
        helper.program = installed + "/Contents/Helpers/quorvel";
    }

    void TearDown() override {
        // The app object is released first. Any child still left afterwards, such as an app
        // relaunched by an update, is sent SIGTERM and given up to five seconds to be reaped.
        app.reset();
        // Whatever is left (a relaunched app) is ended and reaped.
        for (pid_t child : children()) {
            ::kill(child, SIGTERM);
            eventually([child] { return ::waitpid(child, nullptr, WNOHANG) == child; },
                       std::chrono::seconds(5));
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    // A copy of the build's bundle at <folder>/Quorvel.app with that version and this feed (or
    // the feed at `feedURL`).
    std::string makeBundle(const std::string& folder, const std::string& version,
                           const std::string& feedURL = {}) {
        // Only Info.plist changes in the copy: both version keys, the feed URL (the local server's
        // appcast unless one is given) and the public key. It is written back in binary form.
        const std::string bundle = folder + "/Quorvel.app";
        fs::copy(QUORVEL_BUNDLE_DIR, bundle, fs::copy_options::recursive);
        const QString infoPath = QString::fromStdString(bundle + "/Contents/Info.plist");
        QFile file(infoPath);
        file.open(QIODevice::ReadOnly);
        auto info = PlistValue::fromBytes(file.readAll())->toDictionary();
        file.close();
        const auto text = [](const std::string& value) {
            return PlistValue::string(QString::fromStdString(value));
        };
        info[QStringLiteral("CFBundleVersion")] = text(version);
        info[QStringLiteral("CFBundleShortVersionString")] = text(version);
        info[QStringLiteral("UKFeedURL")] =
            text(feedURL.empty() ? server.url("appcast.xml") : feedURL);
        info[QStringLiteral("UKPublicEDKey")] = text(publicKey);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(PlistValue::dictionary(info).toBinary());
        return bundle;
    }

    // Builds, packs and signs that version; the item's URL is `urlPath` on the server.
    std::string publish(const std::string& version, const std::string& urlPath,
                        const std::function<void(const std::string&)>& addToBundle = {}) {
        // Each version has its own build folder and its own archive, served/<version>.tar.
        // `addToBundle` alters the bundle before it is packed, so the signature covers the
        // alteration. Returns the item text the release tool prints, ready for writeFeed.
        const std::string build = root.file("builds/" + version);
        fs::create_directory(build);
        const std::string archive = root.file("served/" + version + ".tar");
        const std::string bundle = makeBundle(build, version);
        if (addToBundle)
            addToBundle(bundle);
        TestArchive::writeTree(archive, bundle);
        return releaseTool({"item", root.file("private.key"), archive, "--version", version,
                            "--url", server.url(urlPath), "--notes-file", notes()});
    }
    std::string notes() {
        std::ofstream(root.file("notes.html")) << "<p>Faster <b>clocks</b>.</p>";
        return root.file("notes.html");
    }
    // `items` is one or more item texts joined together. The release tool wraps them into the feed
    // that the server offers as appcast.xml.
    void writeFeed(const std::string& items) {
        std::ofstream(root.file("items.xml")) << items;
        const std::string feed = releaseTool({"feed", "Quorvel", root.file("items.xml")});
        std::ofstream(root.file("served/appcast.xml")) << feed;
    }

    // Without `program`, the installed bundle's executable runs. A wrapper, such as the resolver
    // of the lookup test, is given as `program` with the real executable among the arguments.
    void startApp(const std::string& program = {}, const std::vector<std::string>& arguments = {}) {
        app = std::make_unique<AppProcess>(environment, arguments, root.file("app"),
                                           program.empty() ? installed + "/Contents/MacOS/Quorvel"
                                                           : program);
        ASSERT_TRUE(eventually([this] { return quorvel({"status"}).status == 0; })) << log();
    }

    HelperRun quorvel(const std::vector<std::string>& arguments) const {
        return helper.run(arguments);
    }
    // The answer of a command that must succeed.
    json command(const std::vector<std::string>& arguments) {
        // After a failed command the text "{}" is parsed instead, so lookups on the result give
        // null rather than a parse exception.
        const HelperRun run = quorvel(arguments);
        EXPECT_EQ(run.status, 0) << run.standardError;
        return json::parse(run.status == 0 ? run.standardOutput : "{}");
    }
    // Polls "updates status" until the phase is reached; every phase seen is recorded.
    bool reach(const std::string& phase, int seconds = 15) {
        // A phase is appended only when it differs from the last one recorded, so `phases` holds
        // the sequence of distinct phases seen across calls. A failed status counts as not yet
        // reached.
        return eventually(
            [&] {
                const HelperRun run = quorvel({"updates", "status"});
                if (run.status != 0)
                    return false;
                const std::string seen = json::parse(run.standardOutput)["phase"];
                if (phases.empty() || phases.back() != seen)
                    phases.push_back(seen);
                return seen == phase;
            },
            std::chrono::seconds(seconds));
    }
    std::string log() const {
        std::ifstream in(root.file("app.stderr"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The command lines (words ended by NUL) of the installed bundle's app among the processes
    // this test adopted or started.
    std::vector<std::string> installedAppsRunning() const {
        // The command line must start with the program followed by NUL, so a longer path sharing
        // the prefix does not match. The whole NUL-separated line is returned so callers can
        // compare the arguments too.
        const std::string program = installed + "/Contents/MacOS/Quorvel";
        std::vector<std::string> running;
        for (pid_t child : children()) {
            std::ifstream commandLine("/proc/" + std::to_string(child) + "/cmdline");
            const std::string words(std::istreambuf_iterator<char>(commandLine), {});
            if (words.starts_with(program + '\0'))
                running.push_back(words);
        }
        return running;
    }
    // The app's defaults with automatic checks on, downloads as given and the next check
    // overdue, so that the app runs a scheduled check as soon as it has started.
    void scheduleCheckAtStart(bool downloads) {
        // Written before the app starts, with the next check set a day in the past.
        fs::create_directories(root.file("config/quorvel"));
        const PlistValue::Dictionary domain{
            {QStringLiteral("UKAutomaticallyChecksForUpdates"), PlistValue::boolean(true)},
            {QStringLiteral("UKAutomaticallyDownloadsUpdates"), PlistValue::boolean(downloads)},
            {QStringLiteral("UKNextCheckTime"),
             PlistValue::date(QDateTime::currentDateTimeUtc().addDays(-1))}};
        QFile file(QString::fromStdString(root.file("config/quorvel/dev.tessom.quorvel.plist")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PlistValue::dictionary(domain).toBinary());
    }
    void tamper(const std::string& archive) {
        // One byte in the middle becomes '!'. The size stays the same, so only the signature check
        // can catch it.
        std::fstream file(archive, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(fs::file_size(archive) / 2));
        file.put('!');
    }
    bool logHas(const std::string& text) const { return log().find(text) != std::string::npos; }
    bool leftoversBesideTheBundle() const {
        // Anything beside Quorvel.app counts, such as a staging folder or a partial download.
        for (const auto& entry : fs::directory_iterator(root.file("installed"))) {
            if (entry.path().filename() != "Quorvel.app")
                return true;
        }
        return false;
    }

    // Declared first because the server, the environment and the derived members of the subclass
    // all use its paths, and members are built in declaration order.
    TemporaryFolder root;
    UpdateServer server{root.file("served"), root.file("requests.log")};
    AppProcess::Environment environment = AppProcess::isolatedEnvironment(root.path());
    HelperProcess helper;
    std::string publicKey;
    std::string installed;
    std::unique_ptr<AppProcess> app;
    std::vector<std::string> phases;
};

TEST_F(UpdateEndToEndTest, AgentInstallsTheUpdateAndTheNewVersionTakesOver) {
    // Two newer items, of which the check must offer the newest, 2.0.
    writeFeed(publish("1.5", "1.5.tar") + publish("2.0", "2.0.tar"));
    // Started with --settings so the relaunch can be checked for the same arguments.
    startApp({}, {"--settings"});
    EXPECT_EQ(command({"updates", "check"})["opened"], "update-check");
    ASSERT_TRUE(reach("available")) << log();
    const json found = command({"updates", "status"});
    EXPECT_EQ(found["version"], "2.0");
    EXPECT_EQ(found["can-install"], true);

    const json accepted = command({"updates", "install", "2.0"});
    EXPECT_EQ(accepted["accepted"], true);
    EXPECT_EQ(accepted["requested-version"], "2.0");
    EXPECT_EQ(accepted["phase"], "downloading");
    // The install answer already reported downloading, which reach() might never see, so it is
    // recorded by hand.
    phases.push_back("downloading");
    // The old app ends once the new bundle is in place; the helper sees the phases until then.
    ASSERT_TRUE(eventually([this] { return !app->running() || reach("installing", 0); })) << log();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(30)), 0) << log();
    // Each seen phase must be found at or after the place of the previous one. Checking,
    // available, downloading, ready matches places 0, 1, 2 and 4, while available seen after ready
    // is not found and fails.
    const std::vector<std::string> order{"checking",   "available", "downloading",
                                         "extracting", "ready",     "installing"};
    auto next = order.begin();
    for (const std::string& phase : phases) {
        next = std::find(next, order.end(), phase);
        ASSERT_NE(next, order.end()) << "phase " << phase << " out of order";
    }

    EXPECT_EQ(infoVersion(installed), "2.0");
    ASSERT_TRUE(eventually([this] {
        const HelperRun run = quorvel({"status"});
        return run.status == 0 && json::parse(run.standardOutput)["version"] == "2.0";
    })) << log();
    const std::string program = installed + "/Contents/MacOS/Quorvel";
    // Exactly one copy of the installed program runs, with --settings as before.
    EXPECT_EQ(installedAppsRunning(),
              std::vector<std::string>{program + '\0' + "--settings" + '\0'})
        << "the same program with the same arguments";
    EXPECT_TRUE(eventually([this] { return !leftoversBesideTheBundle(); }))
        << "the old bundle is removed once the new one runs";
    EXPECT_EQ(command({"updates", "status"})["phase"], "idle");
    command({"app", "quit"});
}

TEST_F(UpdateEndToEndTest, ResultAlertsAreDismissedByCommand) {
    struct Case {
        const char* name;
        std::string feed;
        const char* phase;
    };
    writeFeed(publish("1.0", "1.0.tar"));
    // The feed holding only 1.0, the running version, so the loop can serve it again for the
    // no-update case.
    const std::string current = releaseTool({"feed", "Quorvel", root.file("items.xml")});
    startApp();
    for (const Case& testCase : {Case{"NothingNewer", current, "no-update"},
                                 Case{"BrokenFeed", "<rss><channel>", "failed"}}) {
        SCOPED_TRACE(testCase.name);
        phases.clear();
        std::ofstream(root.file("served/appcast.xml")) << testCase.feed;
        // Before each check no alert is open, so dismiss is refused with this text.
        EXPECT_EQ(quorvel({"updates", "dismiss"}).standardError,
                  "No update result dialog is open.\n");
        command({"updates", "check"});
        ASSERT_TRUE(reach(testCase.phase)) << log();
        // A no-update or failed result shows an alert that can be dismissed, and dismiss answers
        // with the phase it closed.
        ASSERT_TRUE(eventually([this] {
            return command({"updates", "status"})["can-dismiss"] == true;
        }));
        EXPECT_FALSE(command({"updates", "status"})["message"].get<std::string>().empty());
        EXPECT_EQ(command({"updates", "dismiss"})["phase"], testCase.phase);
        // The alert's loop ends after the answer is written; then a new check may start.
        EXPECT_TRUE(eventually([this] {
            const json status = command({"updates", "status"});
            return status["can-dismiss"] == false && status["can-check"] == true;
        }));
    }
}

TEST_F(UpdateEndToEndTest, CancelDuringTheCheckTheDownloadAndAtThePrompt) {
    writeFeed(publish("2.0", "2.0.tar"));
    startApp();
    struct Case {
        const char* name;
        const char* stallMarker;
        const char* phase;
        bool install;
    };
    for (const Case& testCase : {Case{"Check", "appcast.xml.stall", "checking", false},
                                 Case{"Prompt", nullptr, "available", false},
                                 Case{"Download", "2.0.tar.stall", "downloading", true}}) {
        SCOPED_TRACE(testCase.name);
        // The marker sits beside the served file for the cases caught mid-request and is removed
        // at the end of the case. The Prompt case needs none because it waits at the offer.
        const std::string marker =
            testCase.stallMarker ? root.file(std::string("served/") + testCase.stallMarker) : "";
        if (!marker.empty())
            std::ofstream{marker};
        command({"updates", "check"});
        // The Download case first waits for the offer and then installs; the others wait for their
        // own phase.
        ASSERT_TRUE(reach(testCase.install ? "available" : testCase.phase)) << log();
        if (testCase.install) {
            EXPECT_EQ(command({"updates", "install", "2.0"})["phase"], "downloading");
        }
        ASSERT_TRUE(eventually([&] {
            return command({"updates", "status"})["can-cancel"] == true;
        }));
        const json cancelled = command({"updates", "cancel"});
        EXPECT_EQ(cancelled["phase"], "cancelled");
        EXPECT_EQ(cancelled["can-cancel"], false);
        EXPECT_TRUE(eventually([this] {
            return command({"updates", "status"})["can-check"] == true;
        }));
        // Once cancelled, nothing is left to cancel, and the helper says so on stderr.
        EXPECT_EQ(quorvel({"updates", "cancel"}).standardError,
                  "No cancellable update is in progress.\n");
        if (!marker.empty())
            fs::remove(marker);
    }
    // No case installed anything or left files beside the bundle.
    EXPECT_EQ(infoVersion(installed), "1.0");
    EXPECT_FALSE(leftoversBesideTheBundle());
}

TEST_F(UpdateEndToEndTest, RefusedUpdatesLeaveTheRunningAppInPlace) {
    const std::string tampered = publish("2.0", "2.0.tar");
    // The archive is altered after it was signed, so its item carries the signature of the
    // unaltered bytes.
    tamper(root.file("served/2.0.tar"));
    startApp();
    writeFeed(tampered);
    command({"updates", "check"});
    ASSERT_TRUE(reach("available"));
    command({"updates", "install", "2.0"});
    ASSERT_TRUE(reach("failed")) << log();
    json status = command({"updates", "status"});
    EXPECT_NE(status["message"].get<std::string>().find("signature does not match"),
              std::string::npos)
        << status.dump();
    EXPECT_EQ(command({"updates", "dismiss"})["phase"], "failed");
    // The failed install leaves the running app, the installed version and the bundle's folder as
    // they were.
    EXPECT_TRUE(app->running());
    EXPECT_EQ(infoVersion(installed), "1.0");
    EXPECT_FALSE(leftoversBesideTheBundle());

    // An information-only item has a link but no archive. It is offered but cannot be installed,
    // and neither install nor cancel has anything to act on.
    const std::string information =
        releaseTool({"info-item", "--version", "3.0", "--link", "https://example.org/3.0"});
    writeFeed(information);
    ASSERT_TRUE(eventually([this] { return command({"updates", "status"})["can-check"] == true; }));
    command({"updates", "check"});
    ASSERT_TRUE(reach("available"));
    status = command({"updates", "status"});
    EXPECT_EQ(status["version"], "3.0");
    EXPECT_EQ(status["can-install"], false);
    EXPECT_EQ(quorvel({"updates", "install", "3.0"}).standardError,
              "No installable update matches that version. Run updates check, then updates "
              "status.\n");
    EXPECT_EQ(quorvel({"updates", "cancel"}).status, 1) << "nothing an agent can take or stop";
}

TEST_F(UpdateEndToEndTest, ABundleFolderThatCannotBeWrittenTurnsUpdatesOff) {
    ::chmod(root.file("installed").c_str(), 0555);
    // Root writes anywhere: without the override capabilities it meets the folder's mode.
    if (::geteuid() == 0) {
        // As root, setpriv drops the override capabilities from the bounding set and all
        // inheritable ones before running the app, so the 0555 folder stops the app as it would
        // stop a user.
        app = std::make_unique<AppProcess>(
            environment,
            std::vector<std::string>{"--bounding-set=-dac_override,-dac_read_search",
                                     "--inh-caps=-all", "--",
                                     installed + "/Contents/MacOS/Quorvel"},
            root.file("app"), "/usr/bin/setpriv");
        ASSERT_TRUE(eventually([this] { return quorvel({"status"}).status == 0; })) << log();
    } else {
        startApp();
    }
    const json status = command({"updates", "status"});
    // The app turns updates off when it cannot write the folder holding the bundle, and it names
    // that folder.
    EXPECT_EQ(status["message"], "Updates are unavailable: This app is installed in " +
                                     root.file("installed") +
                                     ", which you cannot change. Update it with the package "
                                     "manager that installed it.");
    EXPECT_EQ(status["can-check"], false);
    ::chmod(root.file("installed").c_str(), 0755);
}

TEST_F(UpdateEndToEndTest, AutomaticDownloadIsInstalledWhenTheAppQuitsWithoutARelaunch) {
    struct Case {
        const char* name;
        bool tampered;
        const char* logLine;
        const char* versionAfterQuit;
    };
    for (const Case& testCase :
         {Case{"Signed", false, "version 2.0 is ready and will be installed when the app quits",
               "2.0"},
          Case{"Tampered", true, "signature does not match", "1.0"}}) {
        SCOPED_TRACE(testCase.name);
        // Each case starts from a fresh 1.0 install. The 2.0 build folder is removed so publish
        // copies a new bundle into it.
        fs::remove_all(installed);
        installed = makeBundle(root.file("installed"), "1.0");
        fs::remove_all(root.file("builds/2.0"));
        writeFeed(publish("2.0", "2.0.tar"));
        if (testCase.tampered)
            tamper(root.file("served/2.0.tar"));
        // Automatic downloads are on and the check is overdue, so the app checks, downloads and
        // stages without any command.
        scheduleCheckAtStart(true);
        startApp();
        ASSERT_TRUE(eventually([&] { return logHas(testCase.logLine); })) << log();
        const json status = command({"updates", "status"});
        // The silent download opens no session that agents could see or act on.
        EXPECT_EQ(status["phase"], "idle") << "agents see no session";
        EXPECT_EQ(status["version"], "");
        EXPECT_EQ(status["can-install"], false);
        EXPECT_EQ(status["can-dismiss"], false) << "no alert";
        EXPECT_EQ(infoVersion(installed), "1.0") << "nothing changes while the app runs";
        // A signed download is staged beside the bundle, while a tampered one is refused and
        // leaves nothing there.
        EXPECT_EQ(leftoversBesideTheBundle(), !testCase.tampered) << "staged beside the bundle";

        command({"app", "quit"});
        EXPECT_EQ(app->waitForExit(std::chrono::seconds(30)), 0) << log();
        // The quit installs the staged version, or keeps 1.0 when nothing was staged, and starts
        // no new copy.
        EXPECT_EQ(infoVersion(installed), testCase.versionAfterQuit);
        EXPECT_FALSE(leftoversBesideTheBundle());
        EXPECT_EQ(installedAppsRunning(), std::vector<std::string>{}) << "no relaunch";
        app.reset();
    }
}

TEST_F(UpdateEndToEndTest, WithoutAutomaticDownloadsTheScheduledCheckPrompts) {
    writeFeed(publish("2.0", "2.0.tar"));
    scheduleCheckAtStart(false);
    startApp();
    ASSERT_TRUE(reach("available")) << log();
    const json status = command({"updates", "status"});
    EXPECT_EQ(status["version"], "2.0");
    EXPECT_EQ(status["can-install"], true);
    // A scheduled check reaches the offer without the checking phase that a user's check shows.
    EXPECT_EQ(std::count(phases.begin(), phases.end(), "checking"), 0)
        << "a scheduled check shows no checking step";
    EXPECT_FALSE(leftoversBesideTheBundle()) << "nothing is downloaded before the answer";
    // Cancelling at the offer ends it without installing anything.
    EXPECT_EQ(command({"updates", "cancel"})["phase"], "cancelled");
    command({"app", "quit"});
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(30)), 0) << log();
    EXPECT_EQ(infoVersion(installed), "1.0");
}

// Feed texts that name files in <img src>: a FIFO, whose open blocks until a writer comes, and
// /dev/zero, which never ends; SVG pictures that name files or inflate without bound; and notes
// whose decoding or layout would take seconds or never end. The app shows the texts as text,
// opens no file, keeps its memory and answers `status` within a second all the while.
class HostileFeedTextTest : public UpdateEndToEndTest {
protected:
    void SetUp() override {
        UpdateEndToEndTest::SetUp();
        // The FIFO named by the hostile pictures. Opening it for reading would block until a
        // writer comes, and fifoHasAReader() later shows whether the app opened it.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Only the items refer to this archive. The cases stop at the offer, so its content never
        // matters.
        std::ofstream(archive) << "never downloaded";
        std::ofstream(root.file("hostile.html"))
            << "<p>Notes</p><img src=\"" << fifo << "\"><img src=\"file://" << fifo
            << "\"><img src=\"/dev/zero\"><img src=\"file:///dev/zero\">";
        // Rich-text layout doubles its time with each nested table.
        std::ofstream(root.file("deep.html")) << repeated("<table><tr><td>", 40) << "deep";
        const std::string svg = TestPictures::svgNaming({fifo, "/etc/hostname"});
        writeNotes("svg.html", picture("image/svg+xml", svg) + picture("image/png", svg));
        // 27 KB that inflate to 20 MiB of elements, each of which the SVG reader keeps.
        writeNotes("svgz.html", picture("image/svg+xml", TestPictures::svgzBomb(20)));
        // Within the pixel budget; every one of its empty scans is decoded over the whole picture.
        writeNotes("scans.html",
                   picture("image/jpeg", TestPictures::progressiveJpeg(2048, 18'000)));
        // 64 rows of 1000 cells each.
        writeNotes("table.html", "<table>" + repeated("<tr>" + repeated("<td>", 1000), 64));
        // One letter and combining acute accents.
        writeNotes("combining.html", "a" + repeated("\xcc\x81", 131'000));
        // Each picture has the importer go over its paragraph again.
        writeNotes("pictures.html", repeated(R"(<img src="data:x">)", 14'000));
        // Each change between Latin and Arabic letters is a run of its own.
        writeNotes("scripts.html", repeated("a\xd8\xa8", 80'000));
        // 63 lists of 1000 items each.
        writeNotes("items.html", repeated("<ul>" + repeated("<li>", 1000) + "</ul>", 63));
        writeNotes("paragraphs.html", repeated("<p>", 80'000));
    }
    void writeNotes(const std::string& name, const std::string& html) {
        // Each notes file stays within 256 KiB, the feed's bound, so no case is refused for its
        // size alone.
        ASSERT_LE(html.size(), std::size_t(256 * 1024)) << name << " fits the feed's bound";
        std::ofstream(root.file(name)) << "<p>Notes</p>" << html;
    }
    // Embeds the bytes in an img tag as a base64 data URL of the given type.
    static std::string picture(const std::string& type, const std::string& bytes) {
        return "<img src=\"data:" + type + ";base64," +
               QByteArray::fromStdString(bytes).toBase64().toStdString() + "\">";
    }
    static std::string repeated(const std::string& text, int count) {
        std::string result;
        for (int i = 0; i < count; ++i)
            result += text;
        return result;
    }
    // True while a process holds the FIFO open for reading: its writer side then finds a reader.
    bool fifoHasAReader() const {
        // Opening a FIFO for writing without blocking fails while no process has it open for
        // reading, so a successful open proves a reader.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        return writer >= 0;
    }

    // Runs `action` while another thread sends `status` one after another, so that whatever
    // holds the app meanwhile holds an answer; the slowest answer. One not answered at all counts
    // as an hour.
    std::chrono::milliseconds slowestStatusDuring(const std::function<void()>& action) {
        using namespace std::chrono;
        std::atomic<bool> done = false;
        milliseconds slowest{0};
        std::thread sender([&] {
            while (!done) {
                const auto sent = steady_clock::now();
                const bool answered = quorvel({"status"}).status == 0;
                slowest = std::max(
                    slowest,
                    answered ? duration_cast<milliseconds>(steady_clock::now() - sent) : hours(1));
            }
        });
        action();
        done = true;
        sender.join();
        return slowest;
    }
    // The most memory the installed app has held, from its /proc entry.
    long peakResidentMebibytes() const {
        // Finds the child whose /proc exe link is the canonical path of the installed executable,
        // then reads VmHWM, given in kB: "VmHWM:  204800 kB" gives 204800 / 1024 = 200. Returns -1
        // when no such child or line is found.
        const fs::path program = fs::canonical(installed + "/Contents/MacOS/Quorvel");
        for (pid_t child : children()) {
            std::error_code error;
            if (fs::read_symlink("/proc/" + std::to_string(child) + "/exe", error) != program)
                continue;
            std::ifstream status("/proc/" + std::to_string(child) + "/status");
            for (std::string line; std::getline(status, line);) {
                if (line.starts_with("VmHWM:"))
                    return std::stol(line.substr(6)) / 1024;
            }
        }
        return -1;
    }

    // Initialised after the base class, so root already exists.
    const std::string fifo = root.file("fifo");
    const std::string archive = root.file("served/2.0.tar");
};

TEST_F(HostileFeedTextTest, FeedTextsAreShownAsTextWithoutOpeningFilesOrHanging) {
    struct Case {
        const char* name;
        std::vector<std::string> item;
        bool scheduled;
    };
    const std::string notes = root.file("hostile.html");
    const std::string key = root.file("private.key");
    const std::string url = server.url("2.0.tar");
    // quorvel-release escapes the texts, so the feed holds e.g. &lt;img src=...&gt;.
    const auto withNotes = [&](const std::string& file) {
        // Items that differ only in their notes file.
        return std::vector<std::string>{"item",  key, archive,        "--version",    "2.0",
                                        "--url", url, "--notes-file", root.file(file)};
    };
    const std::vector<Case> cases = {
        {"NotesOfAUserCheck",
         {"item", key, archive, "--version", "2.0", "--url", url, "--notes-file", notes},
         false},
        {"NotesNestedDeeply", withNotes("deep.html"), false},
        {"SvgNamingAFifoAndAFile", withNotes("svg.html"), false},
        {"SvgzBomb", withNotes("svgz.html"), false},
        {"JpegOfManyScans", withNotes("scans.html"), false},
        {"TableOfManyCells", withNotes("table.html"), false},
        {"LetterWithManyCombiningMarks", withNotes("combining.html"), false},
        {"ManyPictures", withNotes("pictures.html"), false},
        {"AlternatingScripts", withNotes("scripts.html"), false},
        {"ManyListItems", withNotes("items.html"), false},
        {"ManyParagraphs", withNotes("paragraphs.html"), false},
        {"Version",
         {"item", key, archive, "--version", "2.0<img src=\"/dev/zero\">", "--url", url},
         false},
        {"ShortVersion",
         {"item", key, archive, "--version", "2.0", "--short-version",
          "2.0<img src=\"" + fifo + "\">", "--url", url},
         false},
        {"InformationOnlyNotesOnAScheduledCheck",
         {"info-item", "--version", "3.0", "--link", "https://example.org/3.0", "--notes-file",
          notes},
         true},
        {"InformationOnlySvgOnAScheduledCheck",
         {"info-item", "--version", "3.0", "--link", "https://example.org/3.0", "--notes-file",
          root.file("svg.html")},
         true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The config is removed so no schedule or state from an earlier case carries over. Only
        // the scheduled cases write a schedule, which makes the app check on its own.
        fs::remove_all(root.file("config/quorvel"));
        if (testCase.scheduled)
            scheduleCheckAtStart(false);
        writeFeed(releaseTool(testCase.item));
        startApp();
        bool shown = false;
        // The check and the wait for the offer run inside the timed action, so every status sent
        // while the app prepares the offer is measured.
        const auto slowest = slowestStatusDuring([&] {
            if (!testCase.scheduled)
                command({"updates", "check"});
            shown = reach("available");
            for (int answer = 0; answer < 3; ++answer)
                quorvel({"status"});
        });
        ASSERT_TRUE(shown) << log();
        EXPECT_LT(slowest.count(), 1000) << "milliseconds";
        EXPECT_EQ(quorvel({"status"}).status, 0) << "the app answers with the update shown";
        // No process, the app included, holds the FIFO open for reading once the texts are shown.
        EXPECT_FALSE(fifoHasAReader());
        const long peak = peakResidentMebibytes();
        EXPECT_GT(peak, 0) << "the app's memory was found";
        EXPECT_LT(peak, 300) << "MiB";
        const std::string version = command({"updates", "status"})["version"];
        // The version argument's place is 4 in an item's arguments ("item", key, archive,
        // "--version", version) and 2 in an information item's ("info-item", "--version",
        // version). The offered version must equal it exactly, markup included.
        EXPECT_EQ(version, testCase.item[testCase.item[0] == "item" ? 4 : 2]) << "kept as it is";
        // Released before the next case starts its own app.
        app.reset();
    }
}

// What a feed or server without the signing key may still try against the running app.

namespace {

// Replaces the first occurrence only; text without `from` comes back unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Each file's mode below the bundle, by its path inside it, links left out.
std::map<std::string, unsigned> modesIn(const std::string& bundle) {
    std::map<std::string, unsigned> modes;
    for (const auto& entry : fs::recursive_directory_iterator(bundle)) {
        struct stat status {};
        // Links are left out as lstat reports them. Each mode is masked with 07777, which keeps
        // the permission, set-ID and sticky bits and drops the file type.
        if (::lstat(entry.path().c_str(), &status) == 0 && !S_ISLNK(status.st_mode))
            modes[entry.path().lexically_relative(bundle).string()] = status.st_mode & 07777;
    }
    return modes;
}

} // namespace

TEST_F(UpdateEndToEndTest, HostileUpdatesAreRefusedAndNothingChanges) {
    struct Case {
        const char* name;
        std::function<std::string()> item;
        const char* message;
    };
    // The archive bound, given in MiB at build time, converted to bytes.
    const std::int64_t bound = std::int64_t{UPDATEKIT_MAXIMUM_ARCHIVE_MIB} * 1024 * 1024;
    const std::vector<Case> cases = {
        {"DeclaredOverTheBound",
         [&] {
             const std::string item = publish("2.0", "2.0.tar");
             const std::string declared =
                 "length=\"" + std::to_string(fs::file_size(root.file("served/2.0.tar"))) + "\"";
             // Rewrites the item's declared length to 1 MiB over the bound, while the archive on
             // the server stays unchanged.
             return replaced(item, declared,
                             "length=\"" + std::to_string(bound + 1024 * 1024) + "\"");
         },
         "larger than"},
        {"BundleIsNotTheAnnouncedVersion",
         [&] {
             // A 2.5 bundle whose item announces 3.0; the test installs the announced version.
             return replaced(publish("2.5", "2.5.tar"), "<updatekit:version>2.5",
                             "<updatekit:version>3.0");
         },
         "announced 3.0"},
        {"LinkChainClimbingOut",
         [&] {
             return publish("2.0", "2.0.tar", [](const std::string& bundle) {
                 fs::create_directory_symlink(".", bundle + "/Contents/self");
                 // Resolved on disk from Contents, self/self stays in Contents, and the three ..
                 // steps lead to the bundle, its parent and that parent's parent, outside the
                 // bundle. Read lexically, the same text only reaches the bundle itself.
                 fs::create_directory_symlink("self/self/../../..", bundle + "/Contents/up");
             });
         },
         "does not lead to a place inside"},
    };
    startApp();
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // builds is emptied so publish can make a fresh bundle. The server's request log is
        // forgotten so that requested() speaks for this case only.
        fs::remove_all(root.file("builds"));
        fs::create_directory(root.file("builds"));
        server.forgetRequests();
        const std::string item = testCase.item();
        // Installs the version the item announces, which in one case differs from the bundle's
        // own.
        const std::string version =
            item.find("<updatekit:version>3.0") != std::string::npos ? "3.0" : "2.0";
        writeFeed(item);
        command({"updates", "check"});
        ASSERT_TRUE(reach("available")) << log();
        command({"updates", "install", version});
        ASSERT_TRUE(reach("failed")) << log();
        const std::string message = command({"updates", "status"})["message"];
        EXPECT_NE(message.find(testCase.message), std::string::npos) << message;
        if (std::string(testCase.name) == "DeclaredOverTheBound") {
            // The declared length alone refuses the update, before any download.
            EXPECT_FALSE(server.requested("/2.0.tar")) << "nothing was downloaded";
        }
        ASSERT_TRUE(eventually([this] {
            return command({"updates", "status"})["can-dismiss"] == true;
        }));
        command({"updates", "dismiss"});
        ASSERT_TRUE(eventually([this] {
            return command({"updates", "status"})["can-check"] == true;
        }));
        EXPECT_EQ(infoVersion(installed), "1.0");
        EXPECT_FALSE(leftoversBesideTheBundle());
    }
    // None of the refusals stopped the app.
    EXPECT_TRUE(app->running());
}

TEST_F(UpdateEndToEndTest, InstalledModesHaveNoSetIDAndNoWriteForOthers) {
    // The 2.0 bundle carries a setuid and setgid executable (06755), a sticky world-writable
    // folder (01777) and a world-writable file (0666).
    writeFeed(publish("2.0", "2.0.tar", [](const std::string& bundle) {
        ::chmod((bundle + "/Contents/MacOS/Quorvel").c_str(), 06755);
        fs::create_directories(bundle + "/Contents/Shared");
        ::chmod((bundle + "/Contents/Shared").c_str(), 01777);
        std::ofstream(bundle + "/Contents/Shared/open") << "x";
        ::chmod((bundle + "/Contents/Shared/open").c_str(), 0666);
    }));
    scheduleCheckAtStart(true);
    startApp();
    ASSERT_TRUE(eventually([this] { return logHas("version 2.0 is ready"); })) << log();
    command({"app", "quit"});
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(30)), 0) << log();
    ASSERT_EQ(infoVersion(installed), "2.0");
    for (const auto& [path, mode] : modesIn(installed)) {
        SCOPED_TRACE(path);
        // 07022 selects the set-ID and sticky bits plus the write bits for group and others; none
        // may remain after the install.
        EXPECT_EQ(mode & 07022, 0u) << std::oct << mode;
    }
    // The executable and the folder keep their other bits: 06755 becomes 0755 and 01777 becomes
    // 0755.
    EXPECT_EQ(modesIn(installed)["Contents/MacOS/Quorvel"], 0755u);
    EXPECT_EQ(modesIn(installed)["Contents/Shared"], 0755u);
}

// `updates cancel` ends what the app does on its own schedule as it ends the user's check.
TEST_F(UpdateEndToEndTest, CancelEndsAScheduledCheckAndASilentDownload) {
    writeFeed(publish("2.0", "2.0.tar"));
    for (const char* dripping : {"appcast.xml", "2.0.tar"}) {
        SCOPED_TRACE(dripping);
        // Created before the start and removed at the end of the case, beside the file that the
        // case cancels during.
        const std::string marker = root.file(std::string("served/") + dripping + ".drip");
        std::ofstream{marker};
        server.forgetRequests();
        scheduleCheckAtStart(true);
        startApp();
        // The request for the dripping file has been made, and the background work can be
        // cancelled.
        ASSERT_TRUE(eventually([&] {
            return server.requested(std::string("/") + dripping) &&
                   command({"updates", "status"})["can-cancel"] == true;
        })) << log();
        const json running = command({"updates", "status"});
        // Agents see no session for scheduled work, yet they cannot start a check and can cancel
        // this one.
        EXPECT_EQ(running["phase"], "idle");
        EXPECT_EQ(running["can-check"], false);
        const json cancelled = command({"updates", "cancel"});
        EXPECT_EQ(cancelled["phase"], "cancelled");
        EXPECT_EQ(cancelled["can-cancel"], false);
        EXPECT_TRUE(eventually([this] {
            return command({"updates", "status"})["can-check"] == true;
        }));
        EXPECT_FALSE(leftoversBesideTheBundle()) << "the partial download is gone";
        command({"app", "quit"});
        EXPECT_EQ(app->waitForExit(std::chrono::seconds(30)), 0) << log();
        app.reset();
        fs::remove(marker);
    }
    EXPECT_EQ(infoVersion(installed), "1.0");
}

// A download still running when the app ends is removed then, not at the next start.
TEST_F(UpdateEndToEndTest, PartialDownloadIsRemovedWhenTheAppEnds) {
    writeFeed(publish("2.0", "2.0.tar"));
    // The marker stays in place for both cases.
    std::ofstream{root.file("served/2.0.tar.stall")};
    for (const bool terminated : {false, true}) {
        SCOPED_TRACE(terminated ? "SIGTERM" : "app quit");
        server.forgetRequests();
        scheduleCheckAtStart(true);
        startApp();
        // A partial download exists beside the bundle once the archive has been requested.
        ASSERT_TRUE(eventually([this] {
            return server.requested("/2.0.tar") && leftoversBesideTheBundle();
        })) << log();
        if (terminated)
            app->signal(SIGTERM);
        else
            command({"app", "quit"});
        EXPECT_EQ(app->waitForExit(std::chrono::seconds(30)), 0) << log();
        // Whether the app ended by quit or by SIGTERM, the partial download is gone once it has
        // exited.
        EXPECT_FALSE(leftoversBesideTheBundle());
        app.reset();
    }
}

TEST_F(UpdateEndToEndTest, StagingFolderSwappedForALinkIsDiscardedAtQuit) {
    writeFeed(publish("2.0", "2.0.tar"));
    scheduleCheckAtStart(true);
    startApp();
    ASSERT_TRUE(eventually([this] { return logHas("version 2.0 is ready"); })) << log();
    fs::path staging;
    // The one entry beside the bundle is the staging folder.
    for (const auto& entry : fs::directory_iterator(root.file("installed"))) {
        if (entry.path().filename() != "Quorvel.app")
            staging = entry.path();
    }
    // After the app has checked the staging folder, the folder is moved elsewhere and a link to it
    // takes its place.
    fs::rename(staging, root.file("elsewhere"));
    fs::create_directory_symlink(root.file("elsewhere"), staging);
    command({"app", "quit"});
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(30)), 0) << log();
    EXPECT_EQ(infoVersion(installed), "1.0");
    EXPECT_TRUE(logHas("was changed after it was checked; the update was discarded")) << log();
    EXPECT_FALSE(leftoversBesideTheBundle()) << "the link is removed";
    // The unpacked bundle at the link's target is still there, so the app removed only the link.
    EXPECT_TRUE(fs::exists(root.file("elsewhere/unpacked/Quorvel.app"))) << "and not followed";
}

// A second copy of the app, started from the same bundle with folders of its own, cleans up
// beside the bundle at its start; the first copy's staged update survives it.
TEST_F(UpdateEndToEndTest, SecondCopyLeavesTheFirstCopysStagedUpdateAlone) {
    writeFeed(publish("2.0", "2.0.tar"));
    scheduleCheckAtStart(true);
    startApp();
    ASSERT_TRUE(eventually([this] { return logHas("version 2.0 is ready"); })) << log();
    ASSERT_TRUE(leftoversBesideTheBundle());

    TemporaryFolder otherRoot;
    // The second copy gets a root, an environment and a helper of its own but the same helper
    // program, so only the bundle and its folder are shared.
    const AppProcess::Environment otherEnvironment =
        AppProcess::isolatedEnvironment(otherRoot.path());
    HelperProcess otherHelper;
    otherHelper.program = helper.program;
    for (const auto& [name, value] : otherEnvironment)
        otherHelper.environment.push_back(name + "=" + value);
    {
        AppProcess second(otherEnvironment, {}, otherRoot.file("app"),
                          installed + "/Contents/MacOS/Quorvel");
        ASSERT_TRUE(eventually([&] { return otherHelper.run({"status"}).status == 0; }));
        // Checked once the second copy answers, which is after its start-up clean-up.
        EXPECT_TRUE(leftoversBesideTheBundle()) << "the second copy's start-up left it alone";
        otherHelper.run({"app", "quit"});
        EXPECT_EQ(second.waitForExit(std::chrono::seconds(30)), 0);
    }
    command({"app", "quit"});
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(30)), 0) << log();
    // The first copy's staged update is installed when it quits.
    EXPECT_EQ(infoVersion(installed), "2.0");
    EXPECT_FALSE(leftoversBesideTheBundle());
}

namespace {

// The bytes of queries waiting unread on 127.0.0.1:53 in the network namespace of `pid`.
long unansweredQueryBytes(pid_t pid) {
    // The table's first line holds column names and is skipped. Each socket line gives the local
    // address in the table's hexadecimal form and the queues as tx:rx in hexadecimal. The receive
    // part is summed for sockets at the address named above.
    std::ifstream table("/proc/" + std::to_string(pid) + "/net/udp");
    std::string line;
    std::getline(table, line);
    long waiting = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        if (local == "0100007F:0035")
            waiting += std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
    }
    return waiting;
}

// The child of this process that runs in a network namespace other than this one's.
pid_t childInANetworkOfItsOwn() {
    // Namespaces are compared by the target of their /proc ns/net link. Returns -1 when no child
    // differs from this process.
    const auto network = [](const std::string& process) {
        std::error_code ignored;
        return fs::read_symlink("/proc/" + process + "/ns/net", ignored);
    };
    for (pid_t child : children()) {
        if (network(std::to_string(child)) != network("self"))
            return child;
    }
    return -1;
}

} // namespace

// A feed at a name whose lookup never ends. The lookup goes on inside the app, but neither cancel
// nor quit waits for it, and the app answers throughout.
TEST_F(UpdateEndToEndTest, CancelAndQuitDoNotWaitForANameLookup) {
    HelperProcess probe;
    probe.program = BLACK_HOLE_RESOLVER;
    // A trial run of /bin/true under the resolver wrapper. Status 77 is taken as its report that
    // namespaces are unavailable, and any other non-zero status fails.
    const HelperRun usable = probe.run({"/bin/true"});
    if (usable.status == 77)
        GTEST_SKIP() << "this system gives no namespaces for a resolver of the test's own: "
                     << usable.standardError;
    ASSERT_EQ(usable.status, 0) << usable.standardError;
    fs::remove_all(installed);
    // A fresh 1.0 bundle whose feed is on a name that the wrapper's resolver does not answer.
    installed =
        makeBundle(root.file("installed"), "1.0", "https://update.example.test/appcast.xml");
    // The wrapper runs the app, so the child in a network namespace of its own is where the
    // lookup's queries wait.
    startApp(BLACK_HOLE_RESOLVER, {installed + "/Contents/MacOS/Quorvel"});
    const pid_t appProcess = childInANetworkOfItsOwn();
    ASSERT_GT(appProcess, 0);

    command({"updates", "check"});
    // Unread query bytes show that the lookup has started before the phase is checked.
    ASSERT_TRUE(eventually([&] { return unansweredQueryBytes(appProcess) > 0; })) << log();
    ASSERT_TRUE(reach("checking")) << log();
    ASSERT_EQ(command({"updates", "status"})["can-cancel"], true);
    const auto asked = std::chrono::steady_clock::now();
    json cancelled = command({"updates", "cancel"});
    // Far more than the answer takes even on a loaded machine, far less than any lookup's wait.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(500));
    EXPECT_EQ(cancelled["phase"], "cancelled");
    EXPECT_EQ(quorvel({"status"}).status, 0);
    EXPECT_TRUE(eventually([this] { return command({"updates", "status"})["can-check"] == true; }));

    // Two lookups wait now, the cancelled one and a new check's; the app ends all the same.
    const long waiting = unansweredQueryBytes(appProcess);
    // A new check adds its own query, so the waiting bytes grow beyond the count taken before it.
    command({"updates", "check"});
    ASSERT_TRUE(eventually([&] { return unansweredQueryBytes(appProcess) > waiting; })) << log();
    command({"app", "quit"});
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(30)), 0) << log();
    EXPECT_FALSE(leftoversBesideTheBundle());
}

// Digits of other scripts (fullwidth, Arabic-Indic) are no digits: a feed's "０.5" ranks neither
// above the running 1.0 nor above a plain newer version.
TEST_F(UpdateEndToEndTest, DigitsOfOtherScriptsDoNotMakeAVersionNewer) {
    struct Case {
        const char* name;
        std::vector<std::string> versions;
        const char* phase;
        const char* offered;
    };
    // The first case has only versions beginning with a fullwidth or an Arabic-Indic zero, so
    // nothing is offered.
    const std::vector<Case> cases = {
        {"OnlySuchVersions", {"\uff10.5", "\u0660.1"}, "no-update", ""},
        {"BesideAPlainNewerVersion", {"\uff10.5", "1.5", "\uff19.0"}, "available", "1.5"},
    };
    const std::string archive = root.file("served/any.tar");
    // Every item points at this placeholder, and no case downloads it.
    std::ofstream(archive) << "never downloaded";
    startApp();
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::string items;
        for (const std::string& version : testCase.versions)
            items += releaseTool({"item", root.file("private.key"), archive, "--version", version,
                                  "--url", server.url("any.tar")});
        writeFeed(items);
        command({"updates", "check"});
        ASSERT_TRUE(reach(testCase.phase)) << log();
        EXPECT_EQ(command({"updates", "status"})["version"], testCase.offered);
        ASSERT_TRUE(eventually([this] {
            const json status = command({"updates", "status"});
            return status["can-dismiss"] == true || status["can-cancel"] == true;
        }));
        // An empty offer has NUL as its first character. A real offer is cancelled, and a
        // no-update result is dismissed.
        command({"updates", testCase.offered[0] ? "cancel" : "dismiss"});
        ASSERT_TRUE(eventually([this] {
            return command({"updates", "status"})["can-check"] == true;
        }));
    }
}
