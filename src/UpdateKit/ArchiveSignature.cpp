/*
 * Turns the base64 texts of a public key and a signature into raw bytes of fixed size, and leaves
 * the signature check to the backend. publicKey is the only way to build an object, so every
 * instance holds a key that decoded to exactly 32 bytes. verifyFile maps the whole file and passes
 * it to verify, which rejects a missing or malformed signature before asking the backend. Problems
 * come back as translated text for people, and no value means the signature matched.
 */
#include "ArchiveSignature.h"

#include "UpdateBackend.h"

#include <QCoreApplication>
#include <QFile>

namespace UpdateKit {

namespace {

constexpr qsizetype publicKeyBytes = 32;
constexpr qsizetype signatureBytes = 64;

QString tr(const char* text) {
    return QCoreApplication::translate("UpdateKit::ArchiveSignature", text);
}

// Strict base64: the standard alphabet with its padding and nothing else, in the one spelling
// that encodes those bytes.
std::optional<QByteArray> decodeBase64(const QString& text, qsizetype expectedSize) {
    const QByteArray ascii = text.trimmed().toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(
        ascii, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Re-encoding and comparing refuses every other spelling of the same bytes. For example, a
    // 44-character text that decodes to 32 bytes but has nonzero bits after the last byte encodes
    // back differently and is refused.
    if (!decoded || decoded.decoded.size() != expectedSize || decoded.decoded.toBase64() != ascii)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

std::optional<ArchiveSignature> ArchiveSignature::publicKey(const QString& base64) {
    auto key = decodeBase64(base64, publicKeyBytes);
    if (!key)
        return std::nullopt;
    return ArchiveSignature(std::move(*key));
}

std::optional<QString> ArchiveSignature::verifyFile(const QString& path,
                                                    const QString& signatureBase64,
                                                    const UpdateBackend& backend) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return tr("The downloaded update could not be read.");
    // Mapped rather than read: the whole archive is the signed message.
    const qint64 size = file.size();
    // An empty file is verified as an empty message, without attempting a zero-length map.
    if (size == 0)
        return verify(QByteArray(), signatureBase64, backend);
    const uchar* bytes = file.map(0, size);
    if (!bytes)
        return tr("The downloaded update could not be read.");
    // fromRawData does not copy, so the bytes stay valid only while file is open, which lasts
    // until after verify returns.
    return verify(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), size),
                  signatureBase64, backend);
}

std::optional<QString> ArchiveSignature::verify(const QByteArray& bytes,
                                                const QString& signatureBase64,
                                                const UpdateBackend& backend) const {
    // A blank signature is reported as unsigned, apart from one that is present but malformed.
    if (signatureBase64.trimmed().isEmpty())
        return tr("The update is not signed.");
    const auto signature = decodeBase64(signatureBase64, signatureBytes);
    if (!signature)
        return tr("The update's signature is malformed.");
    if (!backend.signatureMatches(bytes, *signature, m_key))
        return tr("The update's signature does not match; it was not made by this app's "
                  "publisher or the archive was changed.");
    return std::nullopt;
}

} // namespace UpdateKit
