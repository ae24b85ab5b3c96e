/*
 * Each parameterized case starts the MCP server from a fake app bundle or from a loose copy, and
 * checks that it either serves or refuses. The case builds a fresh Installation and turns it into
 * a Launch, which MCPProcess then spawns. A served case sends initialize, compares the reported
 * name and version, and reads /proc/<pid>/exe to learn which server file really runs. That tells a
 * copy that hands over to a bundle's server apart from one that serves by itself. A refused case
 * expects a nonzero exit, a single prefixed line on standard error and nothing on standard output.
 */
#include "FakeBundle.h"
#include "MCPMessages.h"
#include "MCPProcess.h"
#include "TemporaryFolder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// These are compared word for word with the server's standard error, so they must match its
// messages exactly.
const std::string wrongBundle = "Use the MCP server bundled with the matching installed app.";
const std::string missingServer =
    "The matching app's MCP helper is missing. Reinstall an MCP-enabled release.";

// Bundles of every kind the checks tell apart, and copies of the server outside any bundle.
struct Installation {
    TemporaryFolder folder;
    // Members initialize in declaration order, so folder must come first for root, and root must
    // come before every bundle built under it.
    fs::path root = folder.path();
    FakeBundle good = FakeBundle::make(root / "good/Quorvel.app", FakeBundle::installedApp());
    // Differs from good in identifier and version; the case below expects it to be served and to
    // report 2.6.0.
    FakeBundle sandbox = FakeBundle::make(root / "sandbox/Quorvel.app",
                                          {"dev.tessom.quorvel.sandbox", "2.6.0", true, {}});
    FakeBundle other =
        FakeBundle::make(root / "other/Quorvel.app", {"com.example.other", "2.5.0", true, {}});
    // Has no version, and the NoShortVersion case expects the server to report 1.0 for it.
    FakeBundle unversioned =
        FakeBundle::make(root / "unversioned/Quorvel.app", {"dev.tessom.quorvel", {}, true, {}});
    // Built without a server file, so pointing --app here must give the missing-helper message.
    FakeBundle serverless = FakeBundle::make(root / "serverless/Quorvel.app",
                                             {"dev.tessom.quorvel", "2.5.0", false, {}});
    // Has no identifier at all, which is refused as a wrong bundle.
    FakeBundle unnamed = FakeBundle::make(root / "unnamed/Quorvel.app", {{}, "2.5.0", true, {}});
    // Has installed-app contents, but in a folder whose name does not end in .app.
    FakeBundle notApp =
        FakeBundle::make(root / "notapp/Quorvel.bundle", FakeBundle::installedApp());
    // Its server loses the execute bit in the constructor.
    FakeBundle stale = FakeBundle::make(root / "stale/Quorvel.app", FakeBundle::installedApp());
    // A server copy outside any bundle, which has no bundle unless --app names one.
    fs::path extensionCopy = root / "extension/server/quorvel-mcp";
    fs::path link = root / "bin/quorvel-mcp";

    Installation() {
        fs::create_directories(extensionCopy.parent_path());
        fs::copy_file(FakeBundle::builtServer(), extensionCopy);
        fs::create_directories(link.parent_path());
        // A symbolic link to good's server, so a launch through it still runs good's file.
        fs::create_symlink(good.server(), link);
        // Read and write only: stale's server exists but cannot be run, which must give the
        // missing-helper message.
        fs::permissions(stale.server(), fs::perms::owner_read | fs::perms::owner_write);
    }
};

// The cases fill this aggregate by position, as Launch{path, args, folder, argv0}, so field order
// matters.
struct Launch {
    fs::path executable;
    std::vector<std::string> arguments = {};
    fs::path workingDirectory = {};
    // What the process gets as argv[0]; the executable's path when empty.
    std::string argv0 = {};
};

// An empty error means the case must be served; otherwise version and servingExecutable are never
// used.
struct LaunchCase {
    const char* name;
    std::function<Launch(const Installation&)> launch;
    // The version the serving process reports and the server file it runs, or the launch error.
    std::string version;
    std::function<fs::path(const Installation&)> servingExecutable;
    std::string error;
};

std::vector<std::string> commandLine(const Launch& launch) {
    // argv[0] is argv0 when set, so a case can show the server a bare name while the full
    // executable path is still what runs.
    std::vector<std::string> argv{launch.argv0.empty() ? launch.executable.string() : launch.argv0};
    argv.insert(argv.end(), launch.arguments.begin(), launch.arguments.end());
    return argv;
}

// Lets gtest print a parameter by its case name instead of its raw bytes.
void PrintTo(const LaunchCase& launchCase, std::ostream* out) {
    *out << launchCase.name;
}

class MCPLaunchTest : public testing::TestWithParam<LaunchCase> {};

TEST_P(MCPLaunchTest, ServesOrRefuses) {
    // Each case gets its own installation, so no case sees another's files.
    const Installation installation;
    const auto& expected = GetParam();
    const auto launch = expected.launch(installation);
    MCPProcess process(launch.executable, commandLine(launch), launch.workingDirectory);
    if (expected.error.empty()) {
        // A refused case sends nothing at all: finish only closes the input and waits for the
        // exit.
        process.send(mcpInitialize("2025-06-18"));
        const auto answer = process.readMessage();
        ASSERT_TRUE(answer.has_value()) << process.errorText();
        EXPECT_EQ((*answer)["result"]["serverInfo"],
                  (json{{"name", "Quorvel"}, {"version", expected.version}}));
        // /proc/<pid>/exe names the running file with symbolic links resolved, so
        // ThroughSymbolicLink and CopyHandsOver both expect good's own server here.
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(process.pid()) + "/exe"),
                  expected.servingExecutable(installation));
        EXPECT_EQ(process.finish(), 0);
        EXPECT_EQ(process.errorText(), "");
    } else {
        // errorText reads until standard error closes, so it is only called after finish has
        // reaped the process.
        EXPECT_NE(process.finish(), 0);
        EXPECT_EQ(process.errorText(), "quorvel-mcp: " + expected.error + "\n");
        EXPECT_FALSE(process.readLine().has_value()) << "nothing on standard output";
    }
}

using LaunchOf = std::function<Launch(const Installation&)>;
using BundleOf = std::function<const FakeBundle&(const Installation&)>;

// Builds a case that must be served with `version`, running the server of the bundle that `bundle`
// picks.
LaunchCase served(const char* name, LaunchOf launch, std::string version, BundleOf bundle) {
    return {name, std::move(launch), std::move(version),
            [bundle](const Installation& i) { return bundle(i).server(); }, ""};
}

// Builds a case that must be refused with exactly `error`; servingExecutable stays empty because
// that branch never calls it.
LaunchCase refused(const char* name, LaunchOf launch, std::string error) {
    return {name, std::move(launch), "", {}, std::move(error)};
}

// The bundle's own server, started with these arguments.
LaunchOf serverOf(BundleOf bundle, std::vector<std::string> arguments = {}) {
    // Captures by value, because the lambda runs later against each test's own Installation.
    return [bundle, arguments](const Installation& i) {
        return Launch{bundle(i).server(), arguments, {}, {}};
    };
}

// The copy outside any bundle, started with --app and the path `appPath` gives.
LaunchOf copyWithApp(std::function<fs::path(const Installation&)> appPath) {
    return [appPath](const Installation& i) {
        return Launch{i.extensionCopy, {"--app", appPath(i).string()}, {}, {}};
    };
}

LaunchOf copyWithBundle(BundleOf bundle) {
    return copyWithApp([bundle](const Installation& i) { return bundle(i).path; });
}

// Written as a function for good; the other cases pass member pointers such as
// &Installation::sandbox, which BundleOf can also call.
const FakeBundle& good(const Installation& i) {
    return i.good;
}

// The last argument names each test after its case, for example
// Cases/MCPLaunchTest.ServesOrRefuses/BundleServer.
INSTANTIATE_TEST_SUITE_P(
    Cases, MCPLaunchTest,
    testing::Values(
        served("BundleServer", serverOf(good), "2.5.0", good),
        served("SandboxIdentifier", serverOf(&Installation::sandbox), "2.6.0",
               &Installation::sandbox),
        served("NoShortVersion", serverOf(&Installation::unversioned), "1.0",
               &Installation::unversioned),
        served(
            "ThroughSymbolicLink",
            [](const Installation& i) {
                return Launch{i.link, {}, {}, {}};
            },
            "2.5.0", good),
        served(
            "StartedThroughPath",
            [](const Installation& i) {
                // The bare argv[0] mimics a start found through PATH, while good's server is the
                // file that runs; good must still be found.
                return Launch{i.good.server(), {}, {}, "quorvel-mcp"};
            },
            "2.5.0", good),
        served("CopyHandsOver", copyWithBundle(good), "2.5.0", good),
        served(
            "RelativeAppPath",
            [](const Installation& i) {
                // The relative --app resolves against the working folder extension/server: two
                // levels up is root, then good/Quorvel.app.
                return Launch{i.extensionCopy,
                              {"--app", "../../good/Quorvel.app"},
                              i.extensionCopy.parent_path(),
                              {}};
            },
            "2.5.0", good),
        served("DotDotAppPath", copyWithApp([](const Installation& i) {
                   // The other/.. and ./ parts must normalize to good's bundle.
                   return i.root / "other/../good/./Quorvel.app";
               }),
               "2.5.0", good),
        refused("OtherIdentifier", serverOf(&Installation::other), wrongBundle),
        refused("OtherIdentifierWithApp", copyWithBundle(&Installation::other), wrongBundle),
        refused("NoIdentifier", serverOf(&Installation::unnamed), wrongBundle),
        refused("NotAnAppFolder", copyWithBundle(&Installation::notApp), wrongBundle),
        refused("NoSuchBundle",
                copyWithApp([](const Installation& i) { return i.root / "gone/Quorvel.app"; }),
                wrongBundle),
        refused(
            "CopyWithoutArguments",
            [](const Installation& i) {
                // Without --app the loose copy has no bundle to serve.
                return Launch{i.extensionCopy, {}, {}, {}};
            },
            wrongBundle),
        refused("BundleWithoutServer", copyWithBundle(&Installation::serverless), missingServer),
        refused("ServerNotExecutable", copyWithBundle(&Installation::stale), missingServer),
        refused("LoneAppOption", serverOf(good, {"--app"}), wrongBundle),
        refused("UnknownOption", serverOf(good, {"--verbose"}), wrongBundle),
        refused(
            "ArgumentAfterPath",
            [](const Installation& i) {
                // Any argument after the --app path is refused.
                return Launch{i.good.server(), {"--app", i.good.path.string(), "extra"}, {}, {}};
            },
            wrongBundle)),
    [](const auto& info) { return info.param.name; });

} // namespace
