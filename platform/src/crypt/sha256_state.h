// A SHA-256 digest in progress, in libcrypto's digest context.
#pragma once

#include "crypt/crypt_error.h"
#include "outcome.h"

#include <cstddef>
#include <memory>

struct evp_md_ctx_st;

namespace plat::crypt {

class Sha256State {
public:
    static constexpr std::size_t digest_size = 32;

    // A digest of no bytes yet.
    static Outcome<std::unique_ptr<Sha256State>, CryptError> start();
    ~Sha256State();
    Sha256State(const Sha256State&) = delete;
    Sha256State& operator=(const Sha256State&) = delete;

    // A second digest of the same bytes, which goes on on its own.
    Outcome<std::unique_ptr<Sha256State>, CryptError> duplicate() const;
    CryptError add(const void* data, std::size_t length);
    // Writes the digest_size bytes of the digest; the state takes nothing more afterwards.
    CryptError finish(unsigned char* digest);

private:
    explicit Sha256State(evp_md_ctx_st* context) : context_(context) {}

    evp_md_ctx_st* context_;
};

} // namespace plat::crypt
