/*
 * Digests a whole buffer in one library call and builds the hexadecimal form on that; a failed
 * call or an unexpected digest size gives an empty result.
 */
#include "update/sha256.h"

#include "update/hex_text.h"

#include <openssl/evp.h>

std::optional<Sha256Digest> Sha256(const void* data, std::size_t length) {
    Sha256Digest digest{};
    unsigned int size = 0;
    if (!EVP_Digest(data, length, digest.data(), &size, EVP_sha256(), nullptr) ||
        size != digest.size())
        return std::nullopt;
    return digest;
}

std::string Sha256Hex(const void* data, std::size_t length) {
    const std::optional<Sha256Digest> digest = Sha256(data, length);
    return digest ? HexText(*digest) : std::string();
}
