/*
 * Reads a bundle folder's identifier and short version through InfoPlist::strings and turns each
 * absent key into an empty optional. A path that is not a directory, or cannot be checked, yields
 * no bundle at all.
 */
#include "mcp-server/MCPAppBundle.h"

#include "Platform/posix/InfoPlist.h"

namespace {

std::optional<std::string> valueOf(const std::map<std::string, std::string>& values,
                                   const std::string& key) {
    const auto entry = values.find(key);
    return entry == values.end() ? std::nullopt : std::optional(entry->second);
}

} // namespace

std::optional<MCPAppBundle> MCPAppBundle::open(const std::filesystem::path& folder) {
    std::error_code error;
    // The error_code overload keeps a permission or lookup failure from throwing; such a path
    // simply counts as no folder.
    if (!std::filesystem::is_directory(folder, error)) {
        return std::nullopt;
    }
    const auto info =
        InfoPlist::strings(folder, {"CFBundleIdentifier", "CFBundleShortVersionString"});
    MCPAppBundle bundle;
    bundle.identifier = valueOf(info, "CFBundleIdentifier");
    bundle.shortVersion = valueOf(info, "CFBundleShortVersionString");
    return bundle;
}
