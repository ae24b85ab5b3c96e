#include "mcp-server/MCPLaunchCheck.h"

#include "TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace fs = std::filesystem;

namespace {

// A bundle of some product whose server is started from inside it, as a client does: the
// command line names the server, and the bundle is the folder three levels up.
std::vector<std::string> startInsideBundle(const fs::path& folder, const std::string& identifier,
                                           const std::string& cliName) {
    const fs::path server = folder / "Other.app/Contents/Helpers" / (cliName + "-mcp");
    fs::create_directories(server.parent_path());
    std::ofstream(folder / "Other.app/Contents/Info.plist")
        << "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" << identifier
        << "</string></dict></plist>\n";
    std::ofstream(server) << "#!/bin/sh\n";
    fs::permissions(server, fs::perms::owner_all);
    return {server.string()};
}

// The checks know no product: they serve exactly the bundle identifiers the caller names.
TEST(MCPLaunchCheck, AcceptsExactlyTheIdentifiersItIsGiven) {
    const struct {
        const char* name;
        std::string bundleIdentifier;
        std::string cliName;
        std::vector<std::string> accepted;
        bool serves;
    } cases[] = {
        {"the product's identifier", "org.example.other", "other", {"org.example.other"}, true},
        {"a variant the product names",
         "org.example.other.beta",
         "other",
         {"org.example.other", "org.example.other.beta"},
         true},
        {"a variant it does not name",
         "org.example.other.sandbox",
         "other",
         {"org.example.other"},
         false},
        {"no variant for any helper's name",
         "dev.tessom.quorvel.sandbox",
         "quorvel",
         {"dev.tessom.quorvel"},
         false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const TemporaryFolder folder;
        const auto commandLine =
            startInsideBundle(folder.path(), test.bundleIdentifier, test.cliName);
        std::optional<MCPLaunchCheck> launch;
        try {
            launch = MCPLaunchCheck::run(commandLine, test.accepted, test.cliName);
        } catch (const MCPLaunchError& error) {
            EXPECT_STREQ(error.what(), MCPLaunchCheck::wrongBundleMessage);
        }
        EXPECT_EQ(launch.has_value(), test.serves);
        EXPECT_FALSE(launch && launch->handOver);
    }
}

} // namespace
