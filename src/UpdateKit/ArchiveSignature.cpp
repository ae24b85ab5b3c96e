#include "ArchiveSignature.h"

#include <QCoreApplication>
#include <QFile>
#include <sodium.h>

namespace UpdateKit {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UpdateKit::ArchiveSignature", text);
}

std::optional<QByteArray> decodeBase64(const QString& text, std::size_t expectedSize) {
    const QByteArray ascii = text.trimmed().toLatin1();
    QByteArray bytes(static_cast<qsizetype>(expectedSize), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), expectedSize,
                          ascii.constData(), static_cast<std::size_t>(ascii.size()), nullptr,
                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != expectedSize)
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<ArchiveSignature> ArchiveSignature::publicKey(const QString& base64) {
    if (sodium_init() < 0)
        return std::nullopt;
    auto key = decodeBase64(base64, crypto_sign_PUBLICKEYBYTES);
    if (!key)
        return std::nullopt;
    return ArchiveSignature(std::move(*key));
}

std::optional<QString> ArchiveSignature::verifyFile(const QString& path,
                                                    const QString& signatureBase64) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return tr("The downloaded update could not be read.");
    // Mapped rather than read: the whole archive is the signed message.
    const qint64 size = file.size();
    if (size == 0)
        return verify(QByteArray(), signatureBase64);
    const uchar* bytes = file.map(0, size);
    if (!bytes)
        return tr("The downloaded update could not be read.");
    return verify(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), size),
                  signatureBase64);
}

std::optional<QString> ArchiveSignature::verify(const QByteArray& bytes,
                                                const QString& signatureBase64) const {
    if (signatureBase64.trimmed().isEmpty())
        return tr("The update is not signed.");
    const auto signature = decodeBase64(signatureBase64, crypto_sign_BYTES);
    if (!signature)
        return tr("The update's signature is malformed.");
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->constData()),
                                    reinterpret_cast<const unsigned char*>(bytes.constData()),
                                    static_cast<unsigned long long>(bytes.size()),
                                    reinterpret_cast<const unsigned char*>(m_key.constData())) != 0)
        return tr("The update's signature does not match; it was not made by this app's "
                  "publisher or the archive was changed.");
    return std::nullopt;
}

} // namespace UpdateKit
