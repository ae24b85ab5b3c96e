#pragma once

#include <QString>
#include <optional>

namespace UpdateKit::BundleReplacement {

// Where an update is unpacked: a fresh private folder beside the bundle, so that the new bundle can
// take the old one's place by a rename on the same file system. Its name starts with "." and the
// bundle's name ("/opt/x/.Name.app.update-XXXXXX"). No value when it cannot be made.
std::optional<QString> makeStagingFolder(const QString& bundlePath);

// Removes the staging folders left beside the bundle: an install that was interrupted, or the old
// bundle of the last install, which stays there until the new one has started.
void removeLeftovers(const QString& bundlePath);

// Why this user cannot replace the bundle (it and the folder that holds it must be writable), or
// nothing.
std::optional<QString> writabilityProblem(const QString& bundlePath);

// Swaps the two folders in one step (renameat2 with RENAME_EXCHANGE): afterwards `bundlePath`
// holds the new bundle and `newBundlePath` the old one; on failure nothing moved.
std::optional<QString> exchange(const QString& newBundlePath, const QString& bundlePath);

} // namespace UpdateKit::BundleReplacement
