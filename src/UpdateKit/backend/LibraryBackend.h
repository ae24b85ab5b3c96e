#pragma once

#include "UpdateKit/UpdateBackend.h"

namespace UpdateKit {

// The backend itself: libcurl, libsodium and libarchive behind the UpdateBackend interface. The
// module hands out one; tests may link it and make their own.
class LibraryBackend final : public UpdateBackend {
public:
    Transfer::Outcome transfer(const Transfer& transfer, const Transfer::Sink& sink,
                               const Transfer::Progress& progress,
                               CancelFlag& cancelled) const override;
    bool signatureMatches(QByteArrayView message, QByteArrayView signature,
                          QByteArrayView publicKey) const override;
    std::optional<QString> extract(const QString& archivePath, const QString& destination,
                                   const UpdateLimits& limits,
                                   const CancelFlag& cancelled) const override;
    bool writeZip(const QString& path, const std::vector<ZipFile>& files) const override;
};

} // namespace UpdateKit
