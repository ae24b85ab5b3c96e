#pragma once

#include "Platform/PlistValue.h"

#include <QString>

// The version shown in the settings' About section: "short version (build)", each part from the
// bundle's information dictionary when it holds text there, else "1.1" and "2".
namespace SettingsVersion {
QString fromInfo(const PlistValue::Dictionary& info);
// From <bundle>/Contents/Info.plist; a missing or unreadable file counts as an empty dictionary.
QString ofBundle(const QString& bundlePath);
} // namespace SettingsVersion
