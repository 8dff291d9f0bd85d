// SHA-256 digests: of downloaded programs, checked against the digests pinned at build time,
// and of a release's manifest and files, checked against its signed list.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

using Sha256Digest = std::array<unsigned char, 32>;

// Empty only when the library cannot compute the digest (no memory): callers then trust
// nothing.
std::optional<Sha256Digest> Sha256(const void* data, std::size_t length);

// The digest of the bytes as 64 lower-case hexadecimal digits; empty as above.
std::string Sha256Hex(const void* data, std::size_t length);
