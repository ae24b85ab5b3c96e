#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>

namespace UpdateKit {

// One update offered by the feed.
struct AppcastItem {
    // The machine version (the bundle's CFBundleVersion of the update); compared with the running
    // bundle's and the text an agent names to install it.
    QString versionString{};
    // The version shown to people (CFBundleShortVersionString); the machine version when absent.
    QString displayVersionString{};
    // An update that only points to release information (infoURL) and cannot be installed.
    bool isInformationOnlyUpdate = false;
    QString title{};
    // Release notes given inline, as HTML, and/or as a page to open.
    QString releaseNotesHTML{};
    QUrl releaseNotesURL{};
    QUrl infoURL{};
    // The archive: where it is, how many bytes it has and its Ed25519 signature (base64).
    QUrl enclosureURL{};
    std::int64_t enclosureLength = 0;
    QString edSignature{};
};

} // namespace UpdateKit
