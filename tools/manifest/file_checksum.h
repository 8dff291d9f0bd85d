// Length, checksum and, for a signed release, SHA-256 digest of one file on disk, read in
// large pieces through one reused buffer.
#pragma once

#include "update/sha256.h"

#include <cstdint>
#include <optional>
#include <string>

struct FileChecksum {
    std::uint64_t uLength = 0;
    int iChecksum = 0;
    std::optional<Sha256Digest> sha256; // only when asked for
};

// False with a reason in error when the file cannot be opened or read to its end.
bool ComputeFileChecksum(const std::string& path, bool withSha256, FileChecksum& result,
                         std::string& error);
