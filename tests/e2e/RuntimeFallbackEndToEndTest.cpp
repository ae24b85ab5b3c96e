/*
 * Checks that the helper and quorvel-mcp, started with only HOME and PATH in their environment,
 * fall back to /run/user/<uid> to find the app. They must accept that folder when this user owns
 * it and only the owner may use it. They must refuse it when the group or others may write to it
 * or another user owns it. SetUp must run first: it moves the test into its own mount namespace,
 * puts a tmpfs over the runtime folders and leaves only HOME and PATH in the process environment.
 */
#include "AppProcess.h"
#include "HelperProcess.h"
#include "MCPMessages.h"
#include "MCPProcess.h"
#include "TemporaryFolder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using nlohmann::json;

namespace {

namespace fs = std::filesystem;

// Used as the owner of a folder that belongs to another user.
constexpr uid_t nobody = 65534;
// It names the session's folder too, which is what a trimmed environment leaves to try.
const std::string noChannelMessage =
    "No Quorvel channel: XDG_RUNTIME_DIR is not set to a folder of this user, and neither is "
    "/run/user/" +
    std::to_string(::geteuid()) + ".";

// The programs started as MCP clients start them: only HOME and PATH, no XDG_RUNTIME_DIR. The
// session's runtime folder, /run/user/<uid>, is a fresh tmpfs that only this test process and its
// children see (a private mount namespace), so the machine's own /run/user is never touched and
// everything vanishes with the process.
class RuntimeFallbackEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the right to make a mount namespace, the test is skipped rather than failed.
        if (::unshare(CLONE_NEWNS) != 0) {
            GTEST_SKIP() << "needs a private mount namespace: " << std::strerror(errno);
        }
        // Making every mount private stops the tmpfs mounted next from spreading into the
        // machine's own mount namespace.
        ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0)
            << std::strerror(errno);
        // Where /run/user does not exist, the tmpfs goes over /run, and makeSessionFolder then
        // creates /run/user inside it.
        const char* mountPoint = fs::is_directory("/run/user") ? "/run/user" : "/run";
        ASSERT_EQ(::mount("tmpfs", mountPoint, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755"), 0)
            << std::strerror(errno);
        fs::create_directories(home);
        ::clearenv();
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("PATH", "/usr/bin:/bin", 1);
    }

    void makeSessionFolder(mode_t mode, uid_t owner) const {
        std::error_code ignored;
        // The folder is removed first because create_directories returns false for a folder that
        // exists, which would fail the next assertion on the second scenario.
        fs::remove_all(sessionFolder, ignored);
        ASSERT_TRUE(fs::create_directories(sessionFolder));
        ASSERT_EQ(::chmod(sessionFolder.c_str(), mode), 0);
        // A group id of -1 leaves the folder's group unchanged.
        ASSERT_EQ(::chown(sessionFolder.c_str(), owner, static_cast<gid_t>(-1)), 0);
    }

    // One app_status call through a fresh quorvel-mcp: the tool result.
    static json statusThroughServer() {
        const std::string server = QUORVEL_BUNDLE_DIR "/Contents/Helpers/quorvel-mcp";
        MCPProcess process(server, {server});
        process.send(mcpInitialize("2025-11-25"));
        process.send(json{{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}});
        process.send(mcpRequest(2, "tools/call", {{"name", "app_status"}}));
        // Closing input lets the server end once it has answered, so readRemaining can collect
        // every message up to its exit.
        process.closeInput();
        json result;
        for (const auto& message : process.readRemaining()) {
            // Messages without an id give null here and are skipped, so only the answer to request
            // 2 is kept.
            if (message.value("id", json()) == 2) {
                result = message["result"];
            }
        }
        EXPECT_EQ(process.finish(), 0) << process.errorText();
        return result;
    }

    TemporaryFolder root;
    std::string home = root.file("home");
    fs::path sessionFolder = fs::path("/run/user") / std::to_string(::geteuid());
    HelperProcess helper;
};

TEST_F(RuntimeFallbackEndToEndTest, HelperAndServerReachTheAppThroughTheSessionsFolder) {
    makeSessionFolder(0700, ::geteuid());
    AppProcess app({{"HOME", home}, {"PATH", "/usr/bin:/bin"}}, {}, root.file("app"));
    ASSERT_TRUE(eventually([&] { return helper.run({"status"}).status == 0; }))
        << helper.run({"status"}).standardError;
    EXPECT_TRUE(fs::exists(sessionFolder / "T3QXN7WD2V.dev.tessom.quorvel.agent" / "AgentControl" /
                           "connection.json"));

    const json result = statusThroughServer();
    // The default of true makes a result without isError fail the check.
    EXPECT_EQ(result.value("isError", true), false) << result;
    EXPECT_TRUE(app.running());
}

TEST_F(RuntimeFallbackEndToEndTest, ASessionFolderOthersControlIsRefused) {
    const struct {
        const char* name;
        mode_t mode;
        uid_t owner;
    } cases[] = {
        {"group may write", 0770, ::geteuid()},
        {"others may write", 0777, ::geteuid()},
        {"another user's", 0700, nobody},
    };
    for (const auto& scenario : cases) {
        makeSessionFolder(scenario.mode, scenario.owner);
        const HelperRun run = helper.run({"status"});
        // Status 3 is the helper's exit status when it finds no channel, which is what these
        // scenarios expect.
        EXPECT_EQ(run.status, 3) << scenario.name;
        EXPECT_EQ(run.standardError, noChannelMessage + "\n") << scenario.name;

        const json result = statusThroughServer();
        // The default of false makes a result without isError fail, since an error is expected
        // here.
        EXPECT_EQ(result.value("isError", false), true) << scenario.name << ": " << result;
        EXPECT_NE(result.dump().find(noChannelMessage), std::string::npos)
            << scenario.name << ": " << result;
        // No app runs in this test, and the refused folder must not even get the app's channel
        // folder.
        EXPECT_FALSE(fs::exists(sessionFolder / "T3QXN7WD2V.dev.tessom.quorvel.agent"))
            << scenario.name;
    }
}

} // namespace
