/*
 * Checks the checksum code against worked values and against a slow byte-by-byte version kept here
 * as the standard. The optimised ways to the same sum are compared with plainer ones: each
 * available kernel with SumChecksumBytes, and that function and the builder with the slow version
 * or with a split of the same data. The random buffers come from fixed seeds, so a failing run can
 * be repeated. What the tests guard most is the position of a byte within its 1024-byte cycle,
 * since its weight depends on nothing else.
 */
#include "update/checksum.h"
#include "update/checksum_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The checksum as the format defines it, one byte at a time.
int ReferenceChecksum(const unsigned char* data, std::size_t length) {
    std::uint32_t sum = 0;
    // A byte counts as signed, so 0x80 adds -128 times its weight. The product fits an int, and
    // turning it into an unsigned number before adding makes the wrap modulo 2^32 well defined.
    for (std::size_t i = 0; i < length; ++i)
        sum += static_cast<std::uint32_t>(static_cast<signed char>(data[i]) * int(i % 1024 + 1));
    // For "abc" the sum is 97 + 2 × 98 + 3 × 99 = 590, its complement is 4294966705, and the
    // remainder by 512000 is 310705.
    std::uint32_t c = ~sum;
    // The complement is 0 only for a sum of 0xFFFFFFFF, which the single byte 0xFF (-1 × 1)
    // already gives.
    if (c == 0) c = 1;
    return static_cast<int>(c % 512000);
}

std::vector<unsigned char> RandomBytes(std::size_t n, std::mt19937& rng) {
    std::vector<unsigned char> bytes(n);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(rng());
    return bytes;
}

} // namespace

TEST(Checksum, WorkedValues) {
    const unsigned char ff = 0xFF, x80 = 0x80;
    // An empty input leaves the sum at 0, so its checksum is 4294967295 % 512000 = 311295 and not
    // 0. A null pointer gives 0 even with a length of 5.
    EXPECT_EQ(ComputeChecksum("abc", 3), 310705);
    EXPECT_EQ(ComputeChecksum("", 0), 311295);
    EXPECT_EQ(ComputeChecksum(&ff, 1), 1);
    EXPECT_EQ(ComputeChecksum(&x80, 1), 127);
    EXPECT_EQ(ComputeChecksum(nullptr, 5), 0);
}

TEST(Checksum, WeightsRunOneTo1024AndStartAgain) {
    // One byte of value 1 at index k adds k % 1024 + 1 to a zero sum; the complement of w is
    // 2^32 - 1 - w.
    for (std::size_t k : {0u, 1u, 1023u, 1024u, 1025u, 2047u, 2048u, 5000u}) {
        // The zeros before index k add nothing but move the position on: k = 1024 is back at
        // weight 1, and k = 5000 gets 5000 % 1024 + 1 = 905.
        std::vector<unsigned char> bytes(k + 1, 0);
        bytes[k] = 1;
        const std::uint32_t weight = k % 1024 + 1;
        EXPECT_EQ(ComputeChecksum(bytes.data(), bytes.size()),
                  static_cast<int>((0xFFFFFFFFu - weight) % 512000))
            << k;
    }
}

// A cycle adds 127 × 524800 = 66649600, so the sum passes 2^32 within the 65th of the 4096 cycles.
TEST(Checksum, SumWrapsModulo2To32) {
    // 0x7F weighs in at 127 × (1 + ... + 1024) per cycle; enough cycles overflow the sum.
    const std::vector<unsigned char> bytes(1 << 22, 0x7F);
    EXPECT_EQ(ComputeChecksum(bytes.data(), bytes.size()),
              ReferenceChecksum(bytes.data(), bytes.size()));
}

TEST(Checksum, EveryKernelMatchesTheReference) {
    std::mt19937 rng(1234);
    // Random bytes, and runs of the extreme values that fill the kernels' narrow lanes most.
    std::vector<std::vector<unsigned char>> buffers = {RandomBytes(70000, rng)};
    for (unsigned char fill : {0x80, 0x7F, 0xFF})
        buffers.emplace_back(9000, fill);
    // The lengths lie around 16, 32, 64 and 1024, so that block loops end exactly, one byte short
    // and one byte over. 4096 + 17 leaves a tail after whole cycles.
    const std::size_t lengths[] = {0,  1,    15,   16,   31,        32,   33,    63,
                                   64, 1023, 1024, 1025, 4096 + 17, 8000, 65536, 69000};
    int tested = 0;
    for (const auto& kernel : ChecksumKernels()) {
        if (!kernel.bAvailable) continue;
        ++tested;
        for (const auto& buffer : buffers) {
            // The offset moves only the start address, to try unaligned data. The weights still
            // begin at 1 for the byte at p.
            for (std::size_t offset = 0; offset < 64; offset += 7) {
                for (std::size_t n : lengths) {
                    // Skips the two longest lengths for the 9000-byte buffers. The random buffer
                    // holds them at every offset.
                    if (offset + n > buffer.size()) continue;
                    const unsigned char* p = buffer.data() + offset;
                    EXPECT_EQ(kernel.pfnSum(p, n), SumChecksumBytes(p, n, 0))
                        << kernel.pszName << " fill " << int(buffer[0]) << " offset " << offset
                        << " length " << n;
                }
            }
        }
    }
    // Without this the test would pass with no kernel compared at all.
    EXPECT_GE(tested, 1);
    EXPECT_TRUE(BestChecksumKernel().bAvailable);
}

TEST(Checksum, PlainSumFollowsTheDefinition) {
    std::mt19937 rng(7);
    const auto bytes = RandomBytes(3000, rng);
    EXPECT_EQ(ComputeChecksum(bytes.data(), bytes.size()),
              ReferenceChecksum(bytes.data(), bytes.size()));
    // Starting inside a cycle continues its weights.
    EXPECT_EQ(SumChecksumBytes(bytes.data() + 1000, 2000, 1000),
              SumChecksumBytes(bytes.data(), 3000, 0) - SumChecksumBytes(bytes.data(), 1000, 0));
}

TEST(Checksum, PiecesGiveTheWholeChecksum) {
    std::mt19937 rng(99);
    const auto bytes = RandomBytes(10000, rng);
    const int whole = ReferenceChecksum(bytes.data(), bytes.size());
    EXPECT_EQ(ComputeChecksum(bytes.data(), bytes.size()), whole);
    for (std::size_t piece : {1u, 7u, 1000u, 1024u, 3000u}) {
        ChecksumBuilder builder;
        // A piece may end inside a cycle, so the builder has to carry its position from one Add to
        // the next. With 7 the last piece has 4 bytes, with 3000 it has 1000.
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            builder.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(builder.Result(), whole) << piece;
    }
}
