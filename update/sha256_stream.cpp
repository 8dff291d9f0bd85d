#include "update/sha256_stream.h"

#include "win32/bcrypt.h"

#include <algorithm>
#include <limits>

static_assert(std::tuple_size_v<Sha256Digest> == kSha256DigestSize);

struct Sha256Stream::Context {
    BCRYPT_ALG_HANDLE provider = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr; // null when the digest cannot be worked out
    bool failed = false;

    ~Context() {
        if (hash) BCryptDestroyHash(hash);
        if (provider) BCryptCloseAlgorithmProvider(provider, 0);
    }
};

Sha256Stream::Sha256Stream() : m_context(std::make_unique<Context>()) {
    Context& c = *m_context;
    if (!NT_SUCCESS(BCryptOpenAlgorithmProvider(&c.provider, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        c.provider = nullptr;
    Restart();
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::Restart() {
    Context& c = *m_context;
    if (c.hash) BCryptDestroyHash(c.hash);
    c.hash = nullptr;
    c.failed = !c.provider ||
               !NT_SUCCESS(BCryptCreateHash(c.provider, &c.hash, nullptr, 0, nullptr, 0, 0));
}

void Sha256Stream::Add(const void* data, std::size_t length) {
    Context& c = *m_context;
    // CNG only reads its input, and takes at most a ULONG's worth of it at a time.
    auto* bytes = const_cast<PUCHAR>(static_cast<const UCHAR*>(data));
    while (!c.failed && length > 0) {
        const ULONG piece =
            static_cast<ULONG>(std::min<std::size_t>(length, std::numeric_limits<ULONG>::max()));
        c.failed = !NT_SUCCESS(BCryptHashData(c.hash, bytes, piece, 0));
        bytes += piece;
        length -= piece;
    }
}

std::optional<Sha256Digest> Sha256Stream::Digest() const {
    const Context& c = *m_context;
    if (c.failed) return std::nullopt;
    // The digest is taken from a copy, so that more pieces may still follow.
    BCRYPT_HASH_HANDLE copy = nullptr;
    if (!NT_SUCCESS(BCryptDuplicateHash(c.hash, &copy, nullptr, 0, 0))) return std::nullopt;
    Sha256Digest digest{};
    const bool done = NT_SUCCESS(BCryptFinishHash(copy, digest.data(), digest.size(), 0));
    BCryptDestroyHash(copy);
    if (!done) return std::nullopt;
    return digest;
}
