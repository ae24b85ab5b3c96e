#pragma once

#include <QString>
#include <optional>

namespace UpdateKit::BundleReplacement {

// Why this user cannot replace the bundle (it and the folder that holds it must be writable), or
// nothing.
std::optional<QString> writabilityProblem(const QString& bundlePath);

// Swaps the two folders in one step (renameat2 with RENAME_EXCHANGE): afterwards `bundlePath`
// holds the new bundle and `newBundlePath` the old one; on failure nothing moved.
std::optional<QString> exchange(const QString& newBundlePath, const QString& bundlePath);
// The same for the new bundle `newBundleName` in the folder open as `newBundleFolder`.
std::optional<QString> exchange(int newBundleFolder, const QString& newBundleName,
                                const QString& bundlePath);

} // namespace UpdateKit::BundleReplacement
