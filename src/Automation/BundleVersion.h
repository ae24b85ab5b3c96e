#pragma once

#include <QString>

namespace BundleVersion {
// CFBundleShortVersionString of the bundle's Contents/Info.plist; empty when the file, the
// dictionary or a text entry is missing.
QString shortVersion(const QString& bundlePath);
} // namespace BundleVersion
