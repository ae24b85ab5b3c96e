/*
 * Checks detached Ed25519 signatures with libsodium.
 */
#include "Ed25519.h"

#include <sodium.h>

namespace UpdateKit::Ed25519 {

namespace {
const unsigned char* bytesOf(QByteArrayView view) {
    return reinterpret_cast<const unsigned char*>(view.data());
}
} // namespace

bool verify(QByteArrayView message, QByteArrayView signature, QByteArrayView publicKey) {
    // sodium_init returns 1 when already initialised, so repeated calls pass; the lengths are
    // checked because libsodium reads fixed-size signatures and keys.
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES ||
        publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(bytesOf(signature), bytesOf(message),
                                       static_cast<unsigned long long>(message.size()),
                                       bytesOf(publicKey)) == 0;
}

} // namespace UpdateKit::Ed25519
