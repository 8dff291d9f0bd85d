// SHA-256 digests, for checking downloaded programs against the digests pinned at build time.
#pragma once

#include <cstddef>
#include <string>

// The digest of the bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(const void* data, std::size_t length);
