#include "crypto/Ed25519.h"

#include "crypto/HexText.h"
#include "platform/Format.h"
#include "platform/TextUtil.h"

#include <climits>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <stdexcept>

namespace {

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

std::string LowerHex(const unsigned char* bytes, std::size_t size) {
    return tl::ToLower(HexEncode(bytes, size));
}

// Exactly size bytes from 2 x size hexadecimal digits; what is wrong otherwise, naming the thing.
template <std::size_t Size>
std::optional<std::array<unsigned char, Size>> ParseHex(std::string_view text, const char* thing,
                                                        std::string& error) {
    const std::string_view digits = TrimBlanks(text);
    if (digits.size() != 2 * Size) {
        error = tl::Format("has %zu characters, not the %zu hexadecimal digits of an Ed25519 %s",
                           digits.size(), 2 * Size, thing);
        return std::nullopt;
    }
    const std::optional<std::vector<unsigned char>> bytes = HexDecode(digits);
    if (!bytes) {
        error = tl::Format("is not hexadecimal (an Ed25519 %s is %zu hexadecimal digits)", thing, 2 * Size);
        return std::nullopt;
    }
    std::array<unsigned char, Size> result{};
    std::copy(bytes->begin(), bytes->end(), result.begin());
    return result;
}

EvpMdCtx NewDigestContext() {
    EvpMdCtx context(EVP_MD_CTX_new());
    if (!context)
        throw std::runtime_error(OpenSslFailure("OpenSSL cannot make a signing context"));
    return context;
}

// OpenSSL calls this for an encrypted PEM key instead of asking on the terminal.
int RefusePassphrase(char*, int, int, void* asked) {
    *static_cast<bool*>(asked) = true;
    return -1;
}

} // namespace

std::string Ed25519KeyText(const Ed25519PublicKey& key) {
    return LowerHex(key.data(), key.size());
}

std::optional<Ed25519PublicKey> ParseEd25519Key(std::string_view text, std::string& error) {
    return ParseHex<kEd25519KeySize>(text, "public key", error);
}

std::string Ed25519SignatureText(const Ed25519Signature& signature) {
    return LowerHex(signature.data(), signature.size());
}

std::optional<Ed25519Signature> ParseEd25519Signature(std::string_view text, std::string& error) {
    return ParseHex<kEd25519SignatureSize>(text, "signature", error);
}

bool VerifyEd25519(const Ed25519PublicKey& key, std::string_view message, const Ed25519Signature& signature,
                   std::string& error) {
    const EvpPkey publicKey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    if (!publicKey) {
        error = OpenSslFailure("OpenSSL refuses the Ed25519 public key " + Ed25519KeyText(key));
        return false;
    }
    const EvpMdCtx context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1) {
        error = OpenSslFailure("OpenSSL cannot check Ed25519 signatures");
        return false;
    }
    const int verified =
        EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                         reinterpret_cast<const unsigned char*>(message.data()), message.size());
    if (verified == 1)
        return true;
    ClearOpenSslErrors();
    error = "the signature does not match";
    return false;
}

Ed25519PrivateKey Ed25519PrivateKey::Generate() {
    const EvpPkeyCtx context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* made = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &made) != 1)
        throw std::runtime_error(OpenSslFailure("OpenSSL cannot make an Ed25519 key pair"));
    return Ed25519PrivateKey(EvpPkey(made));
}

Ed25519PrivateKey Ed25519PrivateKey::FromSeed(const Ed25519Seed& seed) {
    EvpPkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
    if (!key)
        throw std::runtime_error(OpenSslFailure("OpenSSL refuses the Ed25519 seed"));
    return Ed25519PrivateKey(std::move(key));
}

std::optional<Ed25519PrivateKey> Ed25519PrivateKey::FromPem(std::string_view pem, std::string& error) {
    if (pem.size() > INT_MAX) {
        error = "is too large for a private key";
        return std::nullopt;
    }
    const Bio input(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!input) {
        error = OpenSslFailure("OpenSSL cannot read from memory");
        return std::nullopt;
    }
    bool askedForPassphrase = false;
    EvpPkey key(PEM_read_bio_PrivateKey(input.get(), nullptr, RefusePassphrase, &askedForPassphrase));
    ClearOpenSslErrors();
    if (!key) {
        error = askedForPassphrase ? "is protected by a passphrase; give an unencrypted key, kept private by "
                                     "the file's mode"
                                   : "holds no PEM private key (-----BEGIN PRIVATE KEY-----)";
        return std::nullopt;
    }
    if (EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        const char* type = EVP_PKEY_get0_type_name(key.get());
        error = tl::Format("holds %s %s key, not an Ed25519 key", type != nullptr ? "an" : "a",
                           type != nullptr ? type : "different");
        return std::nullopt;
    }
    return Ed25519PrivateKey(std::move(key));
}

std::string Ed25519PrivateKey::ToPem() const {
    // Secure memory, which OpenSSL wipes when it is released.
    const Bio output(BIO_new(BIO_s_secmem()));
    if (!output ||
        PEM_write_bio_PrivateKey(output.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw std::runtime_error(OpenSslFailure("OpenSSL cannot write the private key as PEM"));
    char* data = nullptr;
    const long size = BIO_get_mem_data(output.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

Ed25519PublicKey Ed25519PrivateKey::PublicKey() const {
    Ed25519PublicKey key{};
    std::size_t size = key.size();
    if (EVP_PKEY_get_raw_public_key(key_.get(), key.data(), &size) != 1 || size != key.size())
        throw std::runtime_error(OpenSslFailure("OpenSSL cannot give the Ed25519 public key"));
    return key;
}

Ed25519Signature Ed25519PrivateKey::Sign(std::string_view message) const {
    const EvpMdCtx context = NewDigestContext();
    Ed25519Signature signature{};
    std::size_t size = signature.size();
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
        EVP_DigestSign(context.get(), signature.data(), &size,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1 ||
        size != signature.size())
        throw std::runtime_error(OpenSslFailure("OpenSSL cannot sign with the Ed25519 key"));
    return signature;
}
