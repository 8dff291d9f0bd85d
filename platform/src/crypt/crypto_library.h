// libcrypto, opened when the process first hashes or checks a signature rather than when it
// starts: most of a run (the window, its first frame, the manifest's fetch) needs neither, and
// libcurl, which every run that fetches opens, loads it by then anyway.
#pragma once

#include <openssl/evp.h>

#include <string>

namespace plat::crypt::openssl {

// Every libcrypto function the layer calls, under its own name.
#define TLG_CRYPTO_FUNCTIONS(X)                                                                    \
    X(EVP_sha256)                                                                                  \
    X(EVP_MD_CTX_new)                                                                              \
    X(EVP_MD_CTX_free)                                                                             \
    X(EVP_MD_CTX_copy_ex)                                                                          \
    X(EVP_DigestInit_ex)                                                                           \
    X(EVP_DigestUpdate)                                                                            \
    X(EVP_DigestFinal_ex)                                                                          \
    X(EVP_PKEY_new_raw_public_key)                                                                 \
    X(EVP_PKEY_free)                                                                               \
    X(EVP_DigestVerifyInit)                                                                        \
    X(EVP_DigestVerify)

struct Library {
#define TLG_CRYPTO_POINTER(name) decltype(&::name) name = nullptr;
    TLG_CRYPTO_FUNCTIONS(TLG_CRYPTO_POINTER)
#undef TLG_CRYPTO_POINTER
};

// The library with all of its functions, loaded at the first call; null when libcrypto 3 is
// not installed or lacks one of them.
const Library* library();

// Why library() is null: the loader's message or the missing function.
const std::string& load_failure();

} // namespace plat::crypt::openssl
