#include "update/sha256.h"

#include "update/hex_text.h"
#include "update/sha256_stream.h"

std::optional<Sha256Digest> Sha256(const void* data, std::size_t length) {
    Sha256Stream digest;
    digest.Add(data, length);
    return digest.Digest();
}

std::string Sha256Hex(const void* data, std::size_t length) {
    const std::optional<Sha256Digest> digest = Sha256(data, length);
    return digest ? HexText(*digest) : std::string();
}
