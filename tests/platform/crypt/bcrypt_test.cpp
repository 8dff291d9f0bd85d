// SHA-256 and Ed25519 through the CNG surface, against the standard vectors: FIPS 180-2's
// digests (the million "a"s fed in uneven pieces, and read midway from a duplicate) and
// RFC 8032's signatures, with a flipped bit of the signature, the message or the key refused.
#include "win32/bcrypt.h"

#include "crypt/crypto_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Turns pairs of hex digits into bytes, so "72" gives the single byte 0x72. Writing the bound as i
// + 1 < size avoids an unsigned underflow on empty text and skips an odd last digit.
std::vector<UCHAR> Bytes(const std::string& hex) {
    std::vector<UCHAR> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<UCHAR>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Writes the high half of each byte first, in lower case to match the expected digests, which are
// compared as text.
std::string Hex(const std::vector<UCHAR>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const UCHAR b : bytes)
        hex += {kDigits[b >> 4], kDigits[b & 15]};
    return hex;
}

// The CNG calls take non-const pointers even for data they only read, hence the cast. The pointer
// is good only while text lives unchanged.
PUCHAR Input(const std::string& text) {
    return reinterpret_cast<PUCHAR>(const_cast<char*>(text.data()));
}

// Opens one SHA-256 provider for each test and closes it afterwards; the helpers create, feed and
// finish hashes on it. Finish also destroys the hash, so a handle given to it must not be used
// again.
class Sha256Test : public ::testing::Test {
protected:
    void SetUp() override {
        // Without libcrypto every call below fails: the loader's reason says why.
        ASSERT_EQ(BCryptOpenAlgorithmProvider(&provider_, BCRYPT_SHA256_ALGORITHM, nullptr, 0),
                  STATUS_SUCCESS)
            << plat::crypt::openssl::load_failure();
    }
    void TearDown() override {
        EXPECT_EQ(BCryptCloseAlgorithmProvider(provider_, 0), STATUS_SUCCESS);
    }

    // No object buffer and no secret are passed, which asks for a plain digest whose state the
    // library allocates itself.
    BCRYPT_HASH_HANDLE Start() {
        BCRYPT_HASH_HANDLE hash = nullptr;
        EXPECT_EQ(BCryptCreateHash(provider_, &hash, nullptr, 0, nullptr, 0, 0), STATUS_SUCCESS);
        return hash;
    }

    // Finishes and destroys hash; its digest in hex.
    static std::string Finish(BCRYPT_HASH_HANDLE hash) {
        std::vector<UCHAR> digest(kSha256DigestSize);
        EXPECT_EQ(BCryptFinishHash(hash, digest.data(), kSha256DigestSize, 0), STATUS_SUCCESS);
        EXPECT_EQ(BCryptDestroyHash(hash), STATUS_SUCCESS);
        return Hex(digest);
    }

    // Adds text in pieces of at most piece bytes.
    static void Add(BCRYPT_HASH_HANDLE hash, const std::string& text, std::size_t piece) {
        // The last piece may be shorter, as substr stops at the end of the text. Empty text makes
        // no call at all, so its digest is that of a hash never fed. A piece of zero would loop
        // for ever.
        for (std::size_t at = 0; at < text.size(); at += piece) {
            const std::string part = text.substr(at, piece);
            ASSERT_EQ(BCryptHashData(hash, Input(part), part.size(), 0), STATUS_SUCCESS);
        }
    }

    BCRYPT_ALG_HANDLE provider_ = nullptr;
};

// The piece sizes probe the buffering between calls. 64 is SHA-256's block size and divides the
// million evenly into 15625 pieces, while 997 drifts across the block borders and leaves a last
// piece of 9 bytes (997 * 1003 = 999991).
TEST_F(Sha256Test, DigestsAreTheStandardVectorsWhateverThePieces) {
    const std::string million(1000000, 'a');
    const struct {
        std::string text;
        std::size_t piece;
        const char* digest;
    } cases[] = {
        {"", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", 3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abc", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {million, million.size(),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {million, 997, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {million, 64, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        BCRYPT_HASH_HANDLE hash = Start();
        Add(hash, c.text, c.piece);
        EXPECT_EQ(Finish(hash), c.digest) << c.text.size() << " bytes in pieces of " << c.piece;
    }
}

TEST_F(Sha256Test, ADuplicateReadsTheDigestSoFarAndTheOriginalGoesOn) {
    // 500000 is 7812 blocks of 64 bytes and 32 bytes more, so the duplicate has to carry over a
    // half-filled block as well as the running state.
    const std::string half(500000, 'a');
    BCRYPT_HASH_HANDLE whole = Start();
    Add(whole, half, 4096);
    BCRYPT_HASH_HANDLE copy = nullptr;
    ASSERT_EQ(BCryptDuplicateHash(whole, &copy, nullptr, 0, 0), STATUS_SUCCESS);
    BCRYPT_HASH_HANDLE alone = Start();
    Add(alone, half, half.size());
    // Finishing the copy must not disturb the original, which then takes the second half and still
    // reaches the digest of the full million.
    EXPECT_EQ(Finish(copy), Finish(alone));
    Add(whole, half, 4096);
    EXPECT_EQ(Finish(whole), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST_F(Sha256Test, MisuseIsRefusedWithCngStatuses) {
    BCRYPT_HASH_HANDLE hash = Start();
    // One byte larger than a digest, so the oversized length passed first describes real memory
    // and is refused for its value alone.
    std::vector<UCHAR> digest(kSha256DigestSize + 1);
    EXPECT_EQ(BCryptFinishHash(hash, digest.data(), kSha256DigestSize + 1, 0),
              STATUS_INVALID_PARAMETER);
    // The refused call did not use up the hash: the same handle still finishes with the right
    // length.
    EXPECT_EQ(BCryptFinishHash(hash, digest.data(), kSha256DigestSize, 0), STATUS_SUCCESS);
    // A finished hash takes nothing more.
    EXPECT_EQ(BCryptHashData(hash, digest.data(), 1, 0), STATUS_INVALID_HANDLE);
    EXPECT_EQ(BCryptFinishHash(hash, digest.data(), kSha256DigestSize, 0), STATUS_INVALID_HANDLE);
    BCRYPT_HASH_HANDLE copy = nullptr;
    EXPECT_EQ(BCryptDuplicateHash(hash, &copy, nullptr, 0, 0), STATUS_INVALID_HANDLE);
    // A finished hash rejects further work but still has to be destroyed.
    EXPECT_EQ(BCryptDestroyHash(hash), STATUS_SUCCESS);

    // A secret would ask for a keyed hash, which the layer does not support.
    UCHAR secret[4] = {};
    EXPECT_EQ(BCryptCreateHash(provider_, &hash, nullptr, 0, secret, sizeof secret, 0),
              STATUS_NOT_SUPPORTED);
    // The variable still held the destroyed handle's value before that call, so null here proves
    // the failing call cleared it.
    EXPECT_EQ(hash, nullptr);
    BCRYPT_ALG_HANDLE other = nullptr;
    EXPECT_EQ(BCryptOpenAlgorithmProvider(&other, L"MD5", nullptr, 0), STATUS_NOT_FOUND);
    EXPECT_EQ(other, nullptr);
}

// RFC 8032, section 7.1: tests 1 (the empty message) and 2.
struct Ed25519Vector {
    const char* key;
    const char* message;
    const char* signature;
};
// All fields are hex for Bytes: 64 digits of key make 32 bytes, and 128 digits of signature make
// 64.
const Ed25519Vector kVectors[] = {
    {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701c"
     "f9b46bd25bf5f0595bbe24655141438e7a100b"},
    {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0"
     "f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
};

// Opens an Ed25519 provider for each test. Verify takes its arguments by value because the calls
// want non-const pointers, and it runs a whole import, check and release each time, so no key
// carries over between cases.
class Ed25519Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(BCryptOpenAlgorithmProvider(&provider_, BCRYPT_ED25519_ALGORITHM, nullptr, 0),
                  STATUS_SUCCESS);
    }
    void TearDown() override {
        EXPECT_EQ(BCryptCloseAlgorithmProvider(provider_, 0), STATUS_SUCCESS);
    }

    // The status of verifying signature over message with key; the key's import must pass.
    NTSTATUS Verify(std::vector<UCHAR> key, std::vector<UCHAR> message,
                    std::vector<UCHAR> signature) {
        BCRYPT_KEY_HANDLE handle = nullptr;
        const NTSTATUS imported = BCryptImportKeyPair(
            provider_, nullptr, BCRYPT_ED25519_PUBLIC_BLOB, &handle, key.data(), key.size(), 0);
        // A refused import comes back in place of a verification result, so a caller sees one
        // status for either step; no key exists then and there is nothing to destroy.
        if (imported != STATUS_SUCCESS) return imported;
        const NTSTATUS verified = BCryptVerifySignature(
            handle, nullptr, message.data(), message.size(), signature.data(), signature.size(), 0);
        EXPECT_EQ(BCryptDestroyKey(handle), STATUS_SUCCESS);
        return verified;
    }

    BCRYPT_ALG_HANDLE provider_ = nullptr;
};

TEST_F(Ed25519Test, TheRfcVectorsVerifyAndAnyFlippedBitIsRefused) {
    for (const Ed25519Vector& v : kVectors) {
        const auto key = Bytes(v.key), message = Bytes(v.message), signature = Bytes(v.signature);
        EXPECT_EQ(Verify(key, message, signature), STATUS_SUCCESS) << v.key;
        // The first and last bit of each 32-byte half of the signature: 255 is the top bit of byte
        // 31, 256 the lowest bit of byte 32, and 511 the top bit of byte 63.
        for (const std::size_t bit : {0u, 255u, 256u, 511u}) {
            auto flipped = signature;
            flipped[bit / 8] ^= static_cast<UCHAR>(1u << (bit % 8));
            EXPECT_EQ(Verify(key, message, flipped), STATUS_INVALID_SIGNATURE) << bit;
        }
        // Even a trailing zero byte must count, since the signature covers the message's exact
        // length.
        auto longer = message;
        longer.push_back(0);
        EXPECT_EQ(Verify(key, longer, signature), STATUS_INVALID_SIGNATURE);
        // An empty message has no first byte to flip.
        if (!message.empty()) {
            auto flipped = message;
            flipped[0] ^= 1;
            EXPECT_EQ(Verify(key, flipped, signature), STATUS_INVALID_SIGNATURE);
        }
        // Another key: a flipped bit may leave no point of the curve, which is refused too.
        auto otherKey = key;
        otherKey[0] ^= 1;
        const NTSTATUS other = Verify(otherKey, message, signature);
        EXPECT_TRUE(other == STATUS_INVALID_SIGNATURE || other == STATUS_INVALID_PARAMETER)
            << std::hex << other;
        // A signature of 63 bytes is reported as an invalid signature, not as a bad parameter.
        auto shortSignature = signature;
        shortSignature.pop_back();
        EXPECT_EQ(Verify(key, message, shortSignature), STATUS_INVALID_SIGNATURE);
    }
}

TEST_F(Ed25519Test, OnlyARawPublicKeyOfAnEd25519ProviderIsImported) {
    // Each refusal below changes one thing about an otherwise valid import: a key of 31 bytes,
    // another blob type, then a provider of the wrong algorithm.
    auto key = Bytes(kVectors[0].key);
    BCRYPT_KEY_HANDLE handle = nullptr;
    EXPECT_EQ(BCryptImportKeyPair(provider_, nullptr, BCRYPT_ED25519_PUBLIC_BLOB, &handle,
                                  key.data(), key.size() - 1, 0),
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(BCryptImportKeyPair(provider_, nullptr, L"RSAPUBLICBLOB", &handle, key.data(),
                                  key.size(), 0),
              STATUS_NOT_SUPPORTED);
    BCRYPT_ALG_HANDLE sha256 = nullptr;
    ASSERT_EQ(BCryptOpenAlgorithmProvider(&sha256, BCRYPT_SHA256_ALGORITHM, nullptr, 0),
              STATUS_SUCCESS);
    EXPECT_EQ(BCryptImportKeyPair(sha256, nullptr, BCRYPT_ED25519_PUBLIC_BLOB, &handle, key.data(),
                                  key.size(), 0),
              STATUS_INVALID_HANDLE);
    BCRYPT_HASH_HANDLE hash = nullptr;
    // The reverse mix-up: a signature provider cannot create a hash.
    EXPECT_EQ(BCryptCreateHash(provider_, &hash, nullptr, 0, nullptr, 0, 0), STATUS_INVALID_HANDLE);
    // Three refused imports have left the handle null, so there is no key to destroy.
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(BCryptCloseAlgorithmProvider(sha256, 0), STATUS_SUCCESS);
}

} // namespace
