// An Ed25519 public key (RFC 8032) in libcrypto's key object.
#pragma once

#include "crypt/crypt_error.h"
#include "outcome.h"

#include <cstddef>
#include <memory>

struct evp_pkey_st;

namespace plat::crypt {

class Ed25519Key {
public:
    static constexpr std::size_t key_size = 32;
    static constexpr std::size_t signature_size = 64;

    // The key whose key_size bytes, as RFC 8032 writes them, are at key; bad_key for bytes that
    // are no point of the curve.
    static Outcome<std::unique_ptr<Ed25519Key>, CryptError> import(const unsigned char* key);
    ~Ed25519Key();
    Ed25519Key(const Ed25519Key&) = delete;
    Ed25519Key& operator=(const Ed25519Key&) = delete;

    // none when the signature_size bytes at signature are the key's signature over message;
    // bad_signature when they are not.
    CryptError verify(const unsigned char* message, std::size_t length,
                      const unsigned char* signature) const;

private:
    explicit Ed25519Key(evp_pkey_st* key) : key_(key) {}

    evp_pkey_st* key_;
};

} // namespace plat::crypt
