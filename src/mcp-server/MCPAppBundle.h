#pragma once

#include <filesystem>
#include <optional>
#include <string>

// What the server needs from an app bundle's Contents/Info.plist (XML or binary).
struct MCPAppBundle {
    std::optional<std::string> identifier;
    std::optional<std::string> shortVersion;

    // No value when the folder does not exist; a bundle without a readable Info.plist has neither
    // field.
    static std::optional<MCPAppBundle> open(const std::filesystem::path& folder);
};
