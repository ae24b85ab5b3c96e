/*
 * Implements the UpdateBackend methods by forwarding each to one free function: CurlTransfer for
 * downloads, Ed25519 for signatures, ArchiveExtractor for unpacking and ZipWriter for zip files.
 * The class keeps no state of its own, so its behaviour, including which threads may call it, is
 * that of the functions it calls.
 */
#include "LibraryBackend.h"

#include "ArchiveExtractor.h"
#include "CurlTransfer.h"
#include "Ed25519.h"
#include "ZipWriter.h"

namespace UpdateKit {

// The cancel flag passes through unchanged; perform installs its waker on it for the length of the
// transfer.
Transfer::Outcome LibraryBackend::transfer(const Transfer& transfer, const Transfer::Sink& sink,
                                           const Transfer::Progress& progress,
                                           CancelFlag& cancelled) const {
    return CurlTransfer::run(transfer, sink, progress, cancelled);
}

bool LibraryBackend::signatureMatches(QByteArrayView message, QByteArrayView signature,
                                      QByteArrayView publicKey) const {
    return Ed25519::verify(message, signature, publicKey);
}

std::optional<QString> LibraryBackend::extract(const QString& archivePath,
                                               const QString& destination,
                                               const UpdateLimits& limits,
                                               const CancelFlag& cancelled) const {
    return ArchiveExtractor::extract(archivePath, destination, limits, cancelled);
}

bool LibraryBackend::writeZip(const QString& path, const std::vector<ZipFile>& files) const {
    return ZipWriter::write(path, files);
}

} // namespace UpdateKit
