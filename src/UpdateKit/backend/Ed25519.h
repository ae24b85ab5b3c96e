#pragma once

#include <QByteArrayView>

namespace UpdateKit::Ed25519 {

// Whether `signature` is a detached Ed25519 signature of `message` by `publicKey`, with
// libsodium; false for a signature or key of the wrong length.
bool verify(QByteArrayView message, QByteArrayView signature, QByteArrayView publicKey);

} // namespace UpdateKit::Ed25519
