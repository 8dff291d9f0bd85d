// The SHA-256 digest of bytes that pass in pieces: a download's, worked out as it arrives.
#pragma once

#include "update/sha256.h"

#include <cstddef>
#include <memory>
#include <optional>

class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    // Adds the next piece.
    void Add(const void* data, std::size_t length);

    // Forgets every piece added: the bytes start over.
    void Restart();

    // The digest of every piece added since the start; empty when the library cannot work it
    // out (no memory), and callers then trust nothing. The stream itself is left as it was.
    std::optional<Sha256Digest> Digest() const;

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};
