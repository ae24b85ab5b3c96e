#pragma once

#include <QString>

namespace UpdateKit {

// One update offered by the feed.
struct AppcastItem {
    // The machine version (the bundle's CFBundleVersion of the update).
    QString versionString;
    // The version shown to people (CFBundleShortVersionString).
    QString displayVersionString;
    // An update that only points to release information and cannot be installed.
    bool isInformationOnlyUpdate = false;
};

} // namespace UpdateKit
