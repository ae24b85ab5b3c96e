/*
 * Builds a throwaway app bundle folder for tests. make creates Contents/Helpers, writes an
 * Info.plist from a Contents description, and, when asked, copies the built server binary and
 * writes a helper script; installedApp gives the Contents most tests want, and server() points at
 * the copied binary.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

// An app bundle made by a test: its own Info.plist, a copy of the built quorvel-mcp and, when
// given, a shell script as the command-line helper.
struct FakeBundle {
    std::filesystem::path path;

    // An empty identifier or shortVersion leaves its key out of Info.plist, and an empty
    // helperScript leaves the helper file out, so tests can build bundles that lack each part.
    struct Contents {
        std::optional<std::string> identifier;
        std::optional<std::string> shortVersion;
        bool server;
        std::optional<std::string> helperScript;
    };
    // The bundle of the installed app, as the tests expect it.
    static Contents installedApp(std::optional<std::string> helperScript = std::nullopt) {
        return {"dev.tessom.quorvel", "2.5.0", true, std::move(helperScript)};
    }

    static std::filesystem::path builtServer() {
        return std::filesystem::path(QUORVEL_BUNDLE_DIR) / "Contents/Helpers/quorvel-mcp";
    }

    // copy_file throws if the destination already exists, so a bundle with a server needs a fresh
    // path; the returned path is canonical, with symlinks resolved.
    static FakeBundle make(const std::filesystem::path& path, const Contents& contents) {
        namespace fs = std::filesystem;
        fs::create_directories(path / "Contents/Helpers");
        std::ofstream(path / "Contents/Info.plist") << infoPlist(contents);
        if (contents.server) {
            fs::copy_file(builtServer(), path / "Contents/Helpers/quorvel-mcp");
        }
        if (contents.helperScript) {
            const auto helper = path / "Contents/Helpers/quorvel";
            std::ofstream(helper) << *contents.helperScript;
            // owner_all is read, write and execute for the owner only, so the script can be run as
            // the helper.
            fs::permissions(helper, fs::perms::owner_all);
        }
        return {fs::canonical(path)};
    }

    std::filesystem::path server() const { return path / "Contents/Helpers/quorvel-mcp"; }

private:
    // Values go in unescaped, e.g. identifier "a.b" yields
    // <key>CFBundleIdentifier</key><string>a.b</string>; with neither value the dict is empty.
    static std::string infoPlist(const Contents& contents) {
        std::string entries;
        if (contents.identifier) {
            entries += "<key>CFBundleIdentifier</key><string>" + *contents.identifier + "</string>";
        }
        if (contents.shortVersion) {
            entries += "<key>CFBundleShortVersionString</key><string>" + *contents.shortVersion +
                       "</string>";
        }
        return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>)" +
               entries + "</dict></plist>\n";
    }
};
