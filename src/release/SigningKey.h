#pragma once

#include <array>
#include <optional>
#include <sodium.h>
#include <string>
#include <string_view>

// The Ed25519 key pair a publisher signs update archives with. The private key file holds the
// libsodium secret key (seed and public key, 64 bytes) in base64 on one line.
class SigningKey {
public:
    static SigningKey generate();
    // No value when the file cannot be read or does not hold a key.
    static std::optional<SigningKey> load(const std::string& path);
    // Writes the private key to a new file readable by its owner only; false when the file exists
    // or cannot be written.
    bool save(const std::string& path) const;

    // The public key in base64, as the app's Info.plist carries it.
    std::string publicKeyBase64() const;
    // The detached signature of the bytes, in base64, as the feed carries it.
    std::string sign(std::string_view bytes) const;

private:
    SigningKey() = default;
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> m_secret{};
};
