#include "crypto/Ed25519.h"

#include "crypto/HexText.h"

#include <gtest/gtest.h>

namespace {

template <std::size_t Size>
std::array<unsigned char, Size> Fixed(std::string_view hex) {
    const auto bytes = HexDecode(hex);
    std::array<unsigned char, Size> result{};
    EXPECT_TRUE(bytes && bytes->size() == Size) << hex;
    if (bytes && bytes->size() == Size)
        std::copy(bytes->begin(), bytes->end(), result.begin());
    return result;
}

std::string Text(std::string_view hex) {
    const auto bytes = HexDecode(hex);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

struct Rfc8032Vector {
    const char* name;
    const char* seed;
    const char* publicKey;
    const char* message;
    const char* signature;
};

// RFC 8032, section 7.1: tests 1, 2 and 3.
const Rfc8032Vector kVectors[] = {
    {"TEST 1", "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f"
     "0595"
     "bbe24655141438e7a100b"},
    {"TEST 2", "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2ea"
     "eb43"
     "02aeeb00d291612bb0c00"},
    {"TEST 3", "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e"
     "9716"
     "ed28dc027beceea1ec40a"},
};

} // namespace

TEST(Ed25519, PublishedVectorsSignAndVerifyAndOneChangedByteFails) {
    for (std::size_t i = 0; i < std::size(kVectors); ++i) {
        const Rfc8032Vector& vector = kVectors[i];
        const Ed25519PrivateKey key = Ed25519PrivateKey::FromSeed(Fixed<32>(vector.seed));
        const Ed25519PublicKey publicKey = Fixed<32>(vector.publicKey);
        const std::string message = Text(vector.message);
        Ed25519Signature signature = Fixed<64>(vector.signature);
        EXPECT_EQ(key.PublicKey(), publicKey) << vector.name;
        EXPECT_EQ(Ed25519SignatureText(key.Sign(message)), vector.signature) << vector.name;
        std::string error;
        EXPECT_TRUE(VerifyEd25519(publicKey, message, signature, error)) << vector.name << ": " << error;

        std::string tampered = message.empty() ? std::string(1, '\0') : message;
        tampered.back() = static_cast<char>(tampered.back() ^ 0x01);
        EXPECT_FALSE(VerifyEd25519(publicKey, tampered, signature, error)) << vector.name;
        EXPECT_EQ(error, "the signature does not match");
        signature[17] ^= 0x80;
        EXPECT_FALSE(VerifyEd25519(publicKey, message, signature, error)) << vector.name;
        signature[17] ^= 0x80;
        const Ed25519PublicKey otherKey = Fixed<32>(kVectors[(i + 1) % std::size(kVectors)].publicKey);
        EXPECT_FALSE(VerifyEd25519(otherKey, message, signature, error))
            << vector.name << " with another key";
    }
}

TEST(Ed25519, KeysAndSignaturesAreReadFromHexadecimalTextOnly) {
    std::string error;
    const auto key =
        ParseEd25519Key("  D75A980182B10AB7D54BFED3C964073A0EE172F3DAA62325AF021A68F707511A\r\n", error);
    ASSERT_TRUE(key) << error;
    EXPECT_EQ(Ed25519KeyText(*key), kVectors[0].publicKey);
    EXPECT_FALSE(ParseEd25519Key(std::string(kVectors[0].publicKey).substr(1), error));
    EXPECT_EQ(error, "has 63 characters, not the 64 hexadecimal digits of an Ed25519 public key");
    EXPECT_FALSE(ParseEd25519Key(std::string(kVectors[0].publicKey).replace(31, 2, " 0"), error));
    EXPECT_EQ(error, "is not hexadecimal (an Ed25519 public key is 64 hexadecimal digits)");
    EXPECT_FALSE(ParseEd25519Signature(kVectors[0].publicKey, error));
    EXPECT_EQ(error, "has 64 characters, not the 128 hexadecimal digits of an Ed25519 signature");
}

TEST(Ed25519, PemKeysRoundTripAndAnEncryptedOneIsRefused) {
    std::string error;
    // RFC 8032's first key as `openssl genpkey -algorithm ed25519` writes a key.
    const auto rfcKey = Ed25519PrivateKey::FromPem(
        "-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIJ1hsZ3v/VpguoRK9JLsLMREScVpezJpGXA7rAMcrn9g\n"
        "-----END PRIVATE KEY-----\n",
        error);
    ASSERT_TRUE(rfcKey) << error;
    EXPECT_EQ(Ed25519KeyText(rfcKey->PublicKey()), kVectors[0].publicKey);

    const Ed25519PrivateKey made = Ed25519PrivateKey::Generate();
    EXPECT_NE(made.PublicKey(), Ed25519PrivateKey::Generate().PublicKey());
    const auto readBack = Ed25519PrivateKey::FromPem(made.ToPem(), error);
    ASSERT_TRUE(readBack) << error;
    EXPECT_EQ(readBack->PublicKey(), made.PublicKey());
    EXPECT_TRUE(VerifyEd25519(made.PublicKey(), "manifest", readBack->Sign("manifest"), error)) << error;

    // A passphrase would be asked for on the terminal; it is refused instead.
    EXPECT_FALSE(
        Ed25519PrivateKey::FromPem("-----BEGIN ENCRYPTED PRIVATE KEY-----\n"
                                   "MIGbMFcGCSqGSIb3DQEFDTBKMCkGCSqGSIb3DQEFDDAcBAi5SBVxSt+k1QICCAAw\n"
                                   "DAYIKoZIhvcNAgkFADAdBglghkgBZQMEASoEEIy7tgo/5SZsmdrxC0ML4ZcEQBrZ\n"
                                   "/nAYTFXM4K5DKJqDW0p5gaxkW3/fXNyFDTjve4ojmZ9oTuFIj6LH6PFGoW7musMI\n"
                                   "Rne4r8msusoi5g8HPHM=\n-----END ENCRYPTED PRIVATE KEY-----\n",
                                   error));
    EXPECT_EQ(error,
              "is protected by a passphrase; give an unencrypted key, kept private by the file's mode");
}
