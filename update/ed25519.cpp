/*
 * Verifies a signature through OpenSSL's EVP interface: the raw key becomes a key object, a
 * context is set up with it, and one call checks the message. The owning pointers free both
 * objects on every return path.
 */
#include "update/ed25519.h"

#include <memory>
#include <openssl/evp.h>

namespace {

struct KeyRelease {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextRelease {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

bool VerifyEd25519(const Ed25519PublicKey& key, std::string_view message,
                   const Ed25519Signature& signature) {
    const std::unique_ptr<EVP_PKEY, KeyRelease> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    const std::unique_ptr<EVP_MD_CTX, ContextRelease> context(EVP_MD_CTX_new());
    // A refused key or a failed allocation gives the same false as a bad signature.
    if (!publicKey || !context) return false;
    // Ed25519 hashes the message itself: no digest is named, and the message goes in one call.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        return false;
    // Errors can come back as negative values, which would pass as true, so the result is compared
    // with 1.
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}
