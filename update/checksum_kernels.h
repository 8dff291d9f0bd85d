// The inner loop of the checksum in one plain and several vector forms. Every kernel gives the
// 32-bit weighted sum of bytes that start at a weight cycle (the first byte weighs 1), so a
// long input can be summed in pieces of whole 1,024-byte cycles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct ChecksumKernel {
    const char* pszName;
    std::uint32_t (*pfnSum)(const unsigned char* data, std::size_t length);
    bool bAvailable; // the processor running us has the instructions it needs
};

// Every kernel built into this program, fastest first; the last one is plain C++ and always
// available.
std::span<const ChecksumKernel> ChecksumKernels();

// The fastest available kernel, chosen once.
const ChecksumKernel& BestChecksumKernel();

// The plain form, one byte at a time starting at weight phase (phase 0: the first byte
// weighs 1). Used for the pieces the vector forms leave over.
std::uint32_t SumChecksumBytes(const unsigned char* data, std::size_t length, std::size_t phase);
