#include "mcp-server/MCPAppBundle.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <plist/plist.h>

namespace {

// Info.plist files are a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t maxInfoBytes = 1024 * 1024;

using Plist = std::unique_ptr<void, decltype(&plist_free)>;

Plist readPlist(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > maxInfoBytes) {
        return {nullptr, plist_free};
    }
    std::ifstream stream(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(stream), {}};
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    return {root, plist_free};
}

std::optional<std::string> stringValue(plist_t dictionary, const char* key) {
    plist_t node = plist_dict_get_item(dictionary, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) {
        return std::nullopt;
    }
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return std::string(text, length);
}

} // namespace

std::optional<MCPAppBundle> MCPAppBundle::open(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return std::nullopt;
    }
    MCPAppBundle bundle;
    const auto info = readPlist(folder / "Contents" / "Info.plist");
    if (info && plist_get_node_type(info.get()) == PLIST_DICT) {
        bundle.identifier = stringValue(info.get(), "CFBundleIdentifier");
        bundle.shortVersion = stringValue(info.get(), "CFBundleShortVersionString");
    }
    return bundle;
}
