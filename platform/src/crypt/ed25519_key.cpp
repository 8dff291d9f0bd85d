/*
 * Imports raw Ed25519 public keys and checks signatures with them through the libcrypto table.
 * import() is the one way to get a key and fails when the library is absent, so the other methods
 * use the table without a null check.
 */
#include "crypt/ed25519_key.h"

#include "crypt/crypto_library.h"

#include <new>

namespace plat::crypt {

Outcome<std::unique_ptr<Ed25519Key>, CryptError> Ed25519Key::import(const unsigned char* key) {
    const openssl::Library* lib = openssl::library();
    if (!lib) return {nullptr, CryptError::no_library};
    EVP_PKEY* made = lib->EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key, key_size);
    if (!made) return {nullptr, CryptError::bad_key};
    std::unique_ptr<Ed25519Key> imported(new (std::nothrow) Ed25519Key(made));
    // The new object would own made; without one, made has to be freed by hand.
    if (!imported) {
        lib->EVP_PKEY_free(made);
        return {nullptr, CryptError::no_memory};
    }
    return {std::move(imported), CryptError::none};
}

Ed25519Key::~Ed25519Key() {
    // A key exists only once the library has loaded.
    openssl::library()->EVP_PKEY_free(key_);
}

CryptError Ed25519Key::verify(const unsigned char* message, std::size_t length,
                              const unsigned char* signature) const {
    const openssl::Library* lib = openssl::library();
    EVP_MD_CTX* context = lib->EVP_MD_CTX_new();
    if (!context) return CryptError::no_memory;
    // Ed25519 hashes the message itself: no digest is named, and the message goes in one call.
    CryptError result = CryptError::no_memory;
    // A failed setup says nothing about the signature, so it keeps the no_memory result set above.
    if (lib->EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key_) == 1)
        result = lib->EVP_DigestVerify(context, signature, signature_size, message, length) == 1
                     ? CryptError::none
                     : CryptError::bad_signature;
    lib->EVP_MD_CTX_free(context);
    return result;
}

} // namespace plat::crypt
