#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace UpdateKit {

class UpdateBackend;

// An Ed25519 public key (base64 in Info.plist) that checks detached signatures (base64 in the
// feed) over a whole archive. The key and signatures are read here; the check itself is the
// backend's (libsodium). Pure computation; any thread.
class ArchiveSignature {
public:
    // No value when the text is not the base64 of a 32-byte key.
    static std::optional<ArchiveSignature> publicKey(const QString& base64);

    // Nothing when `signatureBase64` is a valid signature of the file's bytes by this key; else why
    // not, for people.
    std::optional<QString> verifyFile(const QString& path, const QString& signatureBase64,
                                      const UpdateBackend& backend) const;
    std::optional<QString> verify(const QByteArray& bytes, const QString& signatureBase64,
                                  const UpdateBackend& backend) const;

private:
    explicit ArchiveSignature(QByteArray key) : m_key(std::move(key)) {}
    QByteArray m_key;
};

} // namespace UpdateKit
