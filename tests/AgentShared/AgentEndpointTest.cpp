/*
 * Tests that AgentEndpoint::directory puts the agent channel inside XDG_RUNTIME_DIR when that
 * variable names a usable folder, and otherwise gives exactly what the session fallback folder
 * would give. Each test gets a fresh folder from mkdtemp, and TearDown deletes it and clears the
 * variable, so no test sees another's environment.
 */
#include "AgentShared/AgentEndpoint.h"

#include "Platform/posix/RuntimeDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* channelSuffix = "/T3QXN7WD2V.dev.tessom.quorvel.agent/AgentControl";

class AgentEndpointTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the six X's in place, so it needs the string's writable buffer;
        // afterwards pattern holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "agentendpoint-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        fs::remove_all(root);
        // Without this, the last value set by directoryWith would stay in the process environment
        // for later tests.
        unsetenv("XDG_RUNTIME_DIR");
    }
    std::optional<std::string> directoryWith(const std::string& runtime) {
        // The overwrite flag 1 lets each call replace the value the previous call set.
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        return AgentEndpoint::directory();
    }

    // Where an unusable variable leads: the machine's session runtime folder, when it has one.
    static std::optional<std::string> fallbackChannel() {
        // No variable value is passed, so the expectation follows only the standard fallback root
        // and not whatever the test run itself has set.
        const auto session =
            RuntimeDirectory::resolve(nullptr, RuntimeDirectory::standardFallbackRoot);
        return session ? std::optional(*session + channelSuffix) : std::nullopt;
    }

    fs::path root;
};

TEST_F(AgentEndpointTest, ChannelLiesInTheUsersRuntimeFolder) {
    EXPECT_EQ(directoryWith(root.string()), root.string() + channelSuffix);
    // Trailing slashes must not double the separator: "root//" yields the same channel as "root".
    EXPECT_EQ(directoryWith(root.string() + "//"), root.string() + channelSuffix);
    // directory only computes the path; it must not create the channel folder on disk.
    EXPECT_FALSE(fs::exists(root / "T3QXN7WD2V.dev.tessom.quorvel.agent"));
}

TEST_F(AgentEndpointTest, NoChannelWithoutAUsableRuntimeFolder) {
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(AgentEndpoint::directory(), fallbackChannel());
    std::ofstream(root / "file") << "x";
    // Four ways to be unusable: empty, relative, a folder that does not exist, and a regular file
    // instead of a folder.
    const std::string unusable[] = {"", "relative/run", (root / "missing").string(),
                                    (root / "file").string()};
    for (const auto& runtime : unusable) {
        EXPECT_EQ(directoryWith(runtime), fallbackChannel()) << runtime;
    }
}

TEST_F(AgentEndpointTest, NoChannelInAnotherUsersFolder) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "giving a folder to another user needs root";
    }
    const fs::path foreign = root / "foreign";
    fs::create_directory(foreign);
    // Once the folder has another owner it must be refused like a missing one, falling back
    // instead.
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_EQ(directoryWith(foreign.string()), fallbackChannel());
}

} // namespace
