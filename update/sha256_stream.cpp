#include "update/sha256_stream.h"

#include <openssl/evp.h>

struct Sha256Stream::Context {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    bool failed = false;
    ~Context() { EVP_MD_CTX_free(digest); }
};

Sha256Stream::Sha256Stream() : m_context(std::make_unique<Context>()) {
    Restart();
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::Restart() {
    Context& c = *m_context;
    c.failed = !c.digest || !EVP_DigestInit_ex(c.digest, EVP_sha256(), nullptr);
}

void Sha256Stream::Add(const void* data, std::size_t length) {
    Context& c = *m_context;
    if (!c.failed && length > 0) c.failed = !EVP_DigestUpdate(c.digest, data, length);
}

std::optional<Sha256Digest> Sha256Stream::Digest() const {
    const Context& c = *m_context;
    if (c.failed) return std::nullopt;
    // The digest is taken from a copy, so that more pieces may still follow.
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    Sha256Digest digest{};
    unsigned int size = 0;
    const bool done = copy && EVP_MD_CTX_copy_ex(copy, c.digest) &&
                      EVP_DigestFinal_ex(copy, digest.data(), &size) && size == digest.size();
    EVP_MD_CTX_free(copy);
    if (!done) return std::nullopt;
    return digest;
}
