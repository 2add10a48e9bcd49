#pragma once

#include "crypto/OpenSslOwners.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Ed25519 signatures (RFC 8032, the pure variant) through OpenSSL's EVP interface: what the
// publishing tool signs a release's manifest with and the setup program checks it with.

inline constexpr std::size_t kEd25519KeySize = 32;
inline constexpr std::size_t kEd25519SignatureSize = 64;

using Ed25519PublicKey = std::array<unsigned char, kEd25519KeySize>;
using Ed25519Seed = std::array<unsigned char, kEd25519KeySize>;
using Ed25519Signature = std::array<unsigned char, kEd25519SignatureSize>;

/// A public key as 64 lower-case hexadecimal digits, the form of public key files and trust lists.
std::string Ed25519KeyText(const Ed25519PublicKey& key);

/// Reads a public key from its 64 hexadecimal digits (either case; blanks around them are
/// ignored). Returns nullopt with error set when the text is anything else.
std::optional<Ed25519PublicKey> ParseEd25519Key(std::string_view text, std::string& error);

/// A signature as 128 lower-case hexadecimal digits.
std::string Ed25519SignatureText(const Ed25519Signature& signature);

/// Reads a signature from its 128 hexadecimal digits (either case; blanks around them are
/// ignored). Returns nullopt with error set when the text is anything else.
std::optional<Ed25519Signature> ParseEd25519Signature(std::string_view text, std::string& error);

/// True when signature is key's signature of message. False with error set otherwise: "the
/// signature does not match", or what OpenSSL could not do (the key was refused, no memory).
bool VerifyEd25519(const Ed25519PublicKey& key, std::string_view message, const Ed25519Signature& signature,
                   std::string& error);

/// An Ed25519 private key, held by OpenSSL, which wipes it when the key is released.
class Ed25519PrivateKey {
public:
    /// A new key from the system's random source. Throws std::runtime_error when OpenSSL cannot
    /// make one.
    static Ed25519PrivateKey Generate();
    /// The key of a 32-byte seed (the "secret key" of RFC 8032). Throws std::runtime_error when
    /// OpenSSL refuses it.
    static Ed25519PrivateKey FromSeed(const Ed25519Seed& seed);
    /// Reads an unencrypted PKCS#8 PEM private key ("-----BEGIN PRIVATE KEY-----", as `openssl
    /// genpkey -algorithm ed25519` writes it). Returns nullopt with error set for anything else:
    /// no PEM private key, one protected by a passphrase, or a key of another algorithm.
    static std::optional<Ed25519PrivateKey> FromPem(std::string_view pem, std::string& error);

    /// The key as unencrypted PKCS#8 PEM, the form FromPem reads. The caller wipes the text after
    /// use. Throws std::runtime_error when OpenSSL cannot write it.
    std::string ToPem() const;
    /// The public half. Throws std::runtime_error when OpenSSL cannot give it.
    Ed25519PublicKey PublicKey() const;
    /// The signature of message. Throws std::runtime_error when OpenSSL cannot sign.
    Ed25519Signature Sign(std::string_view message) const;

private:
    explicit Ed25519PrivateKey(EvpPkey key) : key_(std::move(key)) {}

    EvpPkey key_;
};
