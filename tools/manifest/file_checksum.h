// Length and checksum of one file on disk, read in large pieces through one reused buffer.
#pragma once

#include <cstdint>
#include <string>

struct FileChecksum {
    std::uint64_t uLength = 0;
    int iChecksum = 0;
};

// False with a reason in error when the file cannot be opened or read to its end.
bool ComputeFileChecksum(const std::string& path, FileChecksum& result, std::string& error);
