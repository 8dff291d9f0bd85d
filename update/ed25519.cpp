/*
 * Checks an Ed25519 signature through Windows CNG: opens the algorithm, imports the raw public key
 * and verifies the whole message. A step that fails gives false, so the caller cannot tell a
 * missing algorithm from a wrong signature.
 */
#include "update/ed25519.h"

#include "win32/bcrypt.h"

#include <limits>

namespace {

// Handles closed when they go.
struct Provider {
    BCRYPT_ALG_HANDLE handle = nullptr;
    ~Provider() {
        if (handle) BCryptCloseAlgorithmProvider(handle, 0);
    }
};
struct Key {
    BCRYPT_KEY_HANDLE handle = nullptr;
    ~Key() {
        if (handle) BCryptDestroyKey(handle);
    }
};

} // namespace

bool VerifyEd25519(const Ed25519PublicKey& key, std::string_view message,
                   const Ed25519Signature& signature) {
    // CNG takes the length as a 32-bit ULONG. Without this test the cast below would cut it: a
    // message of 2^32 + 5 bytes would be checked as its first 5.
    if (message.size() > std::numeric_limits<ULONG>::max()) return false;
    // Declared before the key, so it is destroyed after it: the key handle goes while its provider
    // is still open.
    Provider provider;
    if (!NT_SUCCESS(
            BCryptOpenAlgorithmProvider(&provider.handle, BCRYPT_ED25519_ALGORITHM, nullptr, 0)))
        return false;
    // CNG only reads its inputs.
    Key publicKey;
    if (!NT_SUCCESS(BCryptImportKeyPair(provider.handle, nullptr, BCRYPT_ED25519_PUBLIC_BLOB,
                                        &publicKey.handle, const_cast<PUCHAR>(key.data()),
                                        key.size(), 0)))
        return false;
    // Ed25519 signs the message itself: it goes whole where CNG takes a hash.
    return BCryptVerifySignature(publicKey.handle, nullptr,
                                 const_cast<PUCHAR>(reinterpret_cast<const UCHAR*>(message.data())),
                                 static_cast<ULONG>(message.size()),
                                 const_cast<PUCHAR>(signature.data()), signature.size(),
                                 0) == STATUS_SUCCESS;
}
