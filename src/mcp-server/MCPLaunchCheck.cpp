/*
 * Decides which installed app bundle this server process belongs to and whether it must hand over
 * to that bundle's own server. run() finds its own executable and takes the bundle either from
 * "--app" or from three folders above itself. It throws unless that is a .app folder with an
 * accepted identifier, then requires the bundled server to be executable when it is not this
 * process.
 */
#include "mcp-server/MCPLaunchCheck.h"

#include "mcp-server/MCPAppBundle.h"

#include <algorithm>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path resolved(const fs::path& path) {
    std::error_code error;
    auto real = fs::canonical(path, error);
    // Falls back to the path as given when it cannot be resolved, for example when it does not
    // exist, so callers still get a path to compare.
    return error ? path : real;
}

fs::path appBundleFrom(const std::vector<std::string>& commandLine, const fs::path& ownPath) {
    // Drops argv[0]; the min keeps an empty command line from moving begin() past end().
    const std::vector<std::string> arguments(
        commandLine.begin() + std::min<std::size_t>(1, commandLine.size()), commandLine.end());
    if (arguments.empty()) {
        // With no arguments the executable is taken to sit at <bundle>/Contents/Helpers/<name>, so
        // three parent_path() steps reach the bundle folder.
        return ownPath.parent_path().parent_path().parent_path();
    }
    if (arguments.size() == 2 && arguments[0] == "--app") {
        return resolved(fs::absolute(arguments[1]).lexically_normal());
    }
    throw MCPLaunchError(MCPLaunchCheck::wrongBundleMessage);
}

bool isAccepted(const MCPAppBundle& bundle, const std::vector<std::string>& bundleIdentifiers) {
    // Compares the optional identifier with each string, so a bundle without an identifier never
    // matches.
    return std::find(bundleIdentifiers.begin(), bundleIdentifiers.end(), bundle.identifier) !=
           bundleIdentifiers.end();
}

bool isExecutableFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

fs::path MCPLaunchCheck::ownPath(const std::string& argument0) {
    if (argument0.find('/') != std::string::npos) {
        std::error_code error;
        auto path = fs::canonical(fs::absolute(argument0), error);
        if (!error) {
            return path;
        }
    }
    // A bare name was found through PATH, so argv[0] gives no location; /proc/self/exe is the
    // Linux link to the running binary.
    return resolved("/proc/self/exe");
}

MCPLaunchCheck MCPLaunchCheck::run(const std::vector<std::string>& commandLine,
                                   const std::vector<std::string>& bundleIdentifiers,
                                   const std::string& cliName) {
    const auto self = ownPath(commandLine.empty() ? std::string() : commandLine.front());
    MCPLaunchCheck launch;
    launch.appBundle = appBundleFrom(commandLine, self);
    const auto bundle = MCPAppBundle::open(launch.appBundle);
    const bool isAppFolder = launch.appBundle.extension() == ".app";
    if (!isAppFolder || !bundle || !isAccepted(*bundle, bundleIdentifiers)) {
        throw MCPLaunchError(wrongBundleMessage);
    }
    launch.bundleServer = resolved(launch.appBundle / "Contents" / "Helpers" / (cliName + "-mcp"));
    // Both paths are canonical where possible, so reaching the bundled server through a symlink
    // needs no hand-over.
    launch.handOver = launch.bundleServer != self;
    if (launch.handOver && !isExecutableFile(launch.bundleServer)) {
        throw MCPLaunchError(missingServerMessage);
    }
    launch.version = bundle->shortVersion.value_or("1.0");
    return launch;
}
