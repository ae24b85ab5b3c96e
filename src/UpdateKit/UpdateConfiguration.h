#pragma once

#include "ArchiveSignature.h"

#include <QString>
#include <QUrl>
#include <chrono>

namespace UpdateKit {

// What a session needs to know about the app being updated, read from its bundle at start.
struct UpdateConfiguration {
    QString bundlePath;
    QString identifier;
    QString version;
    QUrl feedURL;
    ArchiveSignature publicKey;
    // How long a connection may go without a byte before it is given up.
    std::chrono::seconds stallTimeout;
};

} // namespace UpdateKit
