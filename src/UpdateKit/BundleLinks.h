#pragma once

#include <filesystem>
#include <optional>

namespace UpdateKit::BundleLinks {

// The first symbolic link in the unpacked bundle that does not lead to something inside it,
// followed link by link as the system would (a chain of links that each look harmless can still
// climb out), as a path inside the bundle; nothing when every link lands inside. A link that leads
// nowhere, or in a loop, counts as leaving, and so does everything when the bundle cannot be
// walked (then the bundle's own path is returned). Any thread.
std::optional<std::filesystem::path> firstLeaving(const std::filesystem::path& bundle);

} // namespace UpdateKit::BundleLinks
