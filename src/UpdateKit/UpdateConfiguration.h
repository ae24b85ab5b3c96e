#pragma once

#include "ArchiveSignature.h"
#include "UpdateLimits.h"

#include <QString>
#include <QUrl>

namespace UpdateKit {

// What a session needs to know about the app being updated, read from its bundle at start.
struct UpdateConfiguration {
    QString bundlePath;
    // The bundle whose backend module does the transfers, the signature check and the unpacking:
    // the one this program runs from.
    QString hostBundlePath;
    QString identifier;
    QString version;
    QUrl feedURL;
    ArchiveSignature publicKey;
    UpdateLimits limits;
};

} // namespace UpdateKit
