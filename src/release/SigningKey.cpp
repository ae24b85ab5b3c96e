/*
 * Wraps a libsodium Ed25519 secret key. generate and load fill it, and save writes it as one
 * base64 line. The public key and signatures are derived from it whenever they are asked for.
 * sodium_init must have succeeded before any of these run.
 */
#include "SigningKey.h"

#include "Platform/posix/FileDescriptor.h"
#include "Platform/posix/FullWrite.h"

#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace {

// Base64 (standard alphabet, padded) of the bytes.
std::string toBase64(const unsigned char* bytes, std::size_t size) {
    // The encoded length counts the terminating NUL that libsodium writes, so the string is cut
    // there: 64 bytes give 88 characters in a buffer of 89.
    std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.find('\0'));
    return text;
}

} // namespace

SigningKey SigningKey::generate() {
    SigningKey key;
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    // Only the secret key is kept, since it holds the public key, which publicKeyBase64 derives
    // again.
    crypto_sign_keypair(publicKey.data(), key.m_secret.data());
    return key;
}

std::optional<SigningKey> SigningKey::load(const std::string& path) {
    std::ifstream file(path);
    std::string text;
    // Only the first line is read.
    if (!file || !std::getline(file, text))
        return std::nullopt;
    SigningKey key;
    std::size_t length = 0;
    // Spaces, CR and LF are skipped while decoding. The decoded size must equal the 64-byte secret
    // key size exactly, so a truncated or overlong key gives no value.
    if (sodium_base642bin(key.m_secret.data(), key.m_secret.size(), text.data(), text.size(),
                          " \r\n", &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != key.m_secret.size())
        return std::nullopt;
    return key;
}

bool SigningKey::save(const std::string& path) const {
    // O_EXCL: an existing key is never overwritten by a second "generate-keys"; the file is
    // owner-only from the start.
    const Posix::FileDescriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file.isOpen())
        return false;
    const std::string line = toBase64(m_secret.data(), m_secret.size()) + "\n";
    if (!Posix::writeAll(file.get(), line) && ::fsync(file.get()) == 0)
        return true;
    ::unlink(path.c_str());
    return false;
}

std::string SigningKey::publicKeyBase64() const {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    crypto_sign_ed25519_sk_to_pk(publicKey.data(), m_secret.data());
    return toBase64(publicKey.data(), publicKey.size());
}

std::string SigningKey::sign(std::string_view bytes) const {
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         m_secret.data());
    // The detached signature is 64 bytes, so the text is 88 base64 characters.
    return toBase64(signature.data(), signature.size());
}
