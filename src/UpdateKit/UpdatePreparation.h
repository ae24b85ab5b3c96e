#pragma once

#include "ArchiveSignature.h"
#include "CancelFlag.h"
#include "UpdateBackend.h"
#include "UpdateLimits.h"

#include <QString>
#include <optional>

namespace UpdateKit {

// Turns a downloaded archive into a bundle ready to take the running one's place: the signature is
// checked over the whole archive first, then the archive is unpacked within the limits, and the
// one bundle folder in it must carry the running bundle's identifier, exactly the version the feed
// announced (a higher one than the running version), its executable, and only links that lead to
// places inside it. The signature check and the unpacking are the backend's. Blocking; run on a
// worker thread; stops early when `cancelled` is raised.
struct UpdatePreparation {
    QString archivePath;
    QString signature;
    ArchiveSignature publicKey;
    // An empty folder to unpack into.
    QString unpackFolder;
    QString identifier;
    QString currentVersion;
    QString announcedVersion;
    UpdateLimits limits;

    struct Outcome {
        std::optional<QString> error;
        QString bundlePath;
    };
    Outcome run(const UpdateBackend& backend, const CancelFlag& cancelled) const;

private:
    static Outcome cancelledOutcome();
    Outcome checkBundle() const;
};

} // namespace UpdateKit
