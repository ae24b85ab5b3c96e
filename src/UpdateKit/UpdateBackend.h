#pragma once

#include "CancelFlag.h"
#include "Transfer.h"
#include "UpdateLimits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <ctime>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace UpdateKit {

// The work that needs libcurl, libsodium or libarchive: an update's transfers, its signature
// check and its unpacking, and writing a ZIP archive (the agent handoff's package). It lives in a
// module of the bundle (UpdateBackendModule), loaded the first time it is needed, so that a
// starting app maps none of these libraries, nor the forty more they bring. The module's object
// lives as long as the process. Any thread.
class UpdateBackend {
public:
    // Raised whenever this class or a type it passes changes, so that a module of another build
    // is refused rather than called.
    static constexpr int revision = 1;

    // One file of a ZIP archive: its path inside the archive ("server/quorvel-mcp"), its content,
    // its POSIX mode (so an executable stays executable when unpacked) and its time.
    struct ZipFile {
        QString name;
        QByteArray bytes;
        mode_t mode = 0644;
        std::time_t modified = 0;
    };

    // Runs the transfer to its end (see Transfer); blocks.
    virtual Transfer::Outcome transfer(const Transfer& transfer, const Transfer::Sink& sink,
                                       const Transfer::Progress& progress,
                                       CancelFlag& cancelled) const = 0;
    // Whether `signature` (64 bytes) is an Ed25519 signature of `message` by `publicKey` (32
    // bytes).
    virtual bool signatureMatches(QByteArrayView message, QByteArrayView signature,
                                  QByteArrayView publicKey) const = 0;
    // Unpacks an archive within the limits (see ArchiveExtractor::extract); nothing when every
    // entry was written, else why not, for people.
    virtual std::optional<QString> extract(const QString& archivePath, const QString& destination,
                                           const UpdateLimits& limits,
                                           const CancelFlag& cancelled) const = 0;
    // Writes a ZIP archive of these files, stored without compression, at `path`; false when any
    // step failed (the caller removes what was written).
    virtual bool writeZip(const QString& path, const std::vector<ZipFile>& files) const = 0;

protected:
    ~UpdateBackend() = default;
};

// The one function the module exports, by this name: its backend, or null when the module was
// built for another revision.
using UpdateBackendFactory = const UpdateBackend* (*)(int revision);
inline constexpr const char* updateBackendFactoryName = "quorvelUpdateBackend";

} // namespace UpdateKit
