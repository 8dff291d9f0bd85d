#include "update/checksum.h"

#include "update/checksum_kernels.h"

#include <algorithm>

namespace {

constexpr std::size_t kWeightCycle = 1024;
constexpr std::uint32_t kChecksumModulus = 512000;

} // namespace

void ChecksumBuilder::Add(const void* data, std::size_t length) {
    if (data == nullptr) return;
    auto bytes = static_cast<const unsigned char*>(data);
    // The vector kernels start at a weight cycle; a piece that starts inside one is summed
    // one byte at a time up to the next.
    const std::size_t phase = m_nLength % kWeightCycle;
    if (phase != 0) {
        const std::size_t head = std::min(length, kWeightCycle - phase);
        m_uSum += SumChecksumBytes(bytes, head, phase);
        m_nLength += head;
        bytes += head;
        length -= head;
    }
    static const auto sum = BestChecksumKernel().pfnSum;
    m_uSum += sum(bytes, length);
    m_nLength += length;
}

int ChecksumBuilder::Result() const {
    std::uint32_t complement = ~m_uSum;
    if (complement == 0) complement = 1;
    return static_cast<int>(complement % kChecksumModulus);
}

int ComputeChecksum(const void* data, std::size_t length) {
    if (data == nullptr) return 0;
    ChecksumBuilder builder;
    builder.Add(data, length);
    return builder.Result();
}
