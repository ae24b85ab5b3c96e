#pragma once

#include "ArchiveSignature.h"

#include <QString>
#include <optional>

namespace UpdateKit {

// Turns a downloaded archive into a bundle ready to take the running one's place: the signature is
// checked over the whole archive first, then the archive is unpacked, and the one bundle folder in
// it must carry the running bundle's identifier, a higher version and its executable. Blocking; run
// on a worker thread.
struct UpdatePreparation {
    QString archivePath;
    QString signature;
    ArchiveSignature publicKey;
    // An empty folder to unpack into.
    QString unpackFolder;
    QString identifier;
    QString currentVersion;

    struct Outcome {
        std::optional<QString> error;
        QString bundlePath;
    };
    Outcome run() const;

private:
    Outcome checkBundle() const;
};

} // namespace UpdateKit
