#pragma once

#include <QString>

// The version shown in the settings' About section: "short version (build)", each part from the
// bundle's Contents/Info.plist when it holds text there, else "1.1" and "2". A missing or
// unreadable file counts as one without either.
namespace SettingsVersion {
QString ofBundle(const QString& bundlePath);
} // namespace SettingsVersion
