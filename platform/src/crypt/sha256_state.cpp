/*
 * Computes SHA-256 digests piece by piece in a libcrypto context that each state owns. start() or
 * duplicate() makes a state, add() feeds it and finish() ends it. Only start() checks that the
 * library loaded, since the other methods need a state that already exists.
 */
#include "crypt/sha256_state.h"

#include "crypt/crypto_library.h"

#include <new>

namespace plat::crypt {

Outcome<std::unique_ptr<Sha256State>, CryptError> Sha256State::start() {
    const openssl::Library* lib = openssl::library();
    if (!lib) return {nullptr, CryptError::no_library};
    EVP_MD_CTX* context = lib->EVP_MD_CTX_new();
    if (!context) return {nullptr, CryptError::no_memory};
    std::unique_ptr<Sha256State> state(new (std::nothrow) Sha256State(context));
    // Until a state owns the context, it has to be freed by hand; after this check the destructor
    // does it, also when the init below fails.
    if (!state) {
        lib->EVP_MD_CTX_free(context);
        return {nullptr, CryptError::no_memory};
    }
    if (!lib->EVP_DigestInit_ex(context, lib->EVP_sha256(), nullptr))
        return {nullptr, CryptError::no_memory};
    return {std::move(state), CryptError::none};
}

Sha256State::~Sha256State() {
    // A state exists only once the library has loaded.
    openssl::library()->EVP_MD_CTX_free(context_);
}

Outcome<std::unique_ptr<Sha256State>, CryptError> Sha256State::duplicate() const {
    const openssl::Library* lib = openssl::library();
    EVP_MD_CTX* context = lib->EVP_MD_CTX_new();
    if (!context) return {nullptr, CryptError::no_memory};
    std::unique_ptr<Sha256State> copy(new (std::nothrow) Sha256State(context));
    if (!copy) {
        lib->EVP_MD_CTX_free(context);
        return {nullptr, CryptError::no_memory};
    }
    // The copy carries over the bytes hashed so far; if it fails, the destructor of copy frees the
    // new context.
    if (!lib->EVP_MD_CTX_copy_ex(context, context_)) return {nullptr, CryptError::no_memory};
    return {std::move(copy), CryptError::none};
}

CryptError Sha256State::add(const void* data, std::size_t length) {
    // Nothing to add, and data may be null here, so libcrypto is not called.
    if (length == 0) return CryptError::none;
    return openssl::library()->EVP_DigestUpdate(context_, data, length) ? CryptError::none
                                                                        : CryptError::no_memory;
}

CryptError Sha256State::finish(unsigned char* digest) {
    unsigned int size = 0;
    const bool done = openssl::library()->EVP_DigestFinal_ex(context_, digest, &size) != 0;
    // A digest of another length counts as a failure too, so none means that all 32 bytes were
    // written.
    return done && size == digest_size ? CryptError::none : CryptError::no_memory;
}

} // namespace plat::crypt
