#include "update/checksum_kernels.h"

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TLG_CHECKSUM_X86 1
#endif

namespace {

constexpr std::size_t kWeightCycle = 1024;

#if TLG_CHECKSUM_X86

// The weights 1 to 1,024 as 16-bit lanes: a byte at offset i of a cycle meets kWeights[i].
alignas(64) constexpr auto kWeights = [] {
    std::array<std::int16_t, kWeightCycle> w{};
    for (std::size_t i = 0; i < kWeightCycle; ++i)
        w[i] = static_cast<std::int16_t>(i + 1);
    return w;
}();

// The direct vector form: widen the signed bytes to 16 bits and multiply them with their
// weights from the table in pairs (pmaddwd), adding into 32-bit lanes. The lanes wrap modulo
// 2^32 exactly as the plain sum does, so the order of the additions does not matter.
//
// The fast form (pmaddubsw) needs fewer loads and instructions but only takes weights of
// 8 bits. It splits each weight of a 1,024-byte cycle cut into chunks of C bytes: the byte t
// of chunk k weighs C*k + (t+1). The part t+1 (1 to C) goes through pmaddubsw directly. The
// part C*k multiplies the chunk's byte sum, which psadbw gives for bytes flipped to unsigned
// (b XOR 0x80 = b + 128); a running sum of the sums gives every chunk's multiple of k at once,
// and the 128 added to every byte is taken off again per cycle.

// The vector forms do more work per byte than a plain scan, so fewer loads are in flight and
// the hardware prefetcher, which stops at page ends, falls behind on large buffers. Asking for
// the data 2 KB ahead keeps them at memory speed. Prefetching past the end is harmless.
constexpr std::size_t kPrefetchDistance = 2048;

// Asks for the 64-byte cache line at address.
inline void Prefetch(const unsigned char* address) {
    _mm_prefetch(reinterpret_cast<const char*>(address), _MM_HINT_T0);
}

// 128 added to each of the C bytes of chunk k, times C*k, summed over the chunks of a cycle.
constexpr std::uint32_t FlipCorrection(std::uint32_t chunk) {
    const std::uint32_t chunks = kWeightCycle / chunk;
    return chunk * (128 * chunk) * (chunks * (chunks - 1) / 2);
}

__attribute__((target("sse2"))) std::uint32_t HorizontalSum32(__m128i s) {
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(s));
}

__attribute__((target("sse2"))) std::uint32_t HorizontalSum64(__m128i s) {
    s = _mm_add_epi64(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(s));
}

__attribute__((target("avx2"))) std::uint32_t SumAvx2(const unsigned char* data,
                                                      std::size_t length) {
    constexpr std::uint32_t kChunk = 32;
    const __m256i low_weights =
        _mm256_setr_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                         22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32);
    const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i zero = _mm256_setzero_si256();
    __m256i low_sum = zero;  // 32-bit lanes: bytes times t+1
    __m256i high_sum = zero; // 64-bit lanes: flipped chunk sums times k
    std::size_t i = 0;
    for (; i + kWeightCycle <= length; i += kWeightCycle) {
        __m256i sums = zero;    // flipped byte sums of the chunks so far
        __m256i running = zero; // sum over the chunks so far of the sums before them
        for (std::size_t k = 0; k < kWeightCycle; k += 4 * kChunk) {
            const auto* p = reinterpret_cast<const __m256i*>(data + i + k);
            Prefetch(data + i + k + kPrefetchDistance);
            Prefetch(data + i + k + kPrefetchDistance + 64);
            const __m256i d0 = _mm256_loadu_si256(p);
            const __m256i d1 = _mm256_loadu_si256(p + 1);
            const __m256i d2 = _mm256_loadu_si256(p + 2);
            const __m256i d3 = _mm256_loadu_si256(p + 3);
            // A 16-bit lane of one chunk stays within ±8,064, so four chunks fit.
            const __m256i low =
                _mm256_add_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(low_weights, d0),
                                                  _mm256_maddubs_epi16(low_weights, d1)),
                                 _mm256_add_epi16(_mm256_maddubs_epi16(low_weights, d2),
                                                  _mm256_maddubs_epi16(low_weights, d3)));
            low_sum = _mm256_add_epi32(low_sum, _mm256_madd_epi16(low, ones));
            const auto add_chunk = [&](__m256i d) __attribute__((target("avx2"))) {
                running = _mm256_add_epi64(running, sums);
                sums = _mm256_add_epi64(sums, _mm256_sad_epu8(_mm256_xor_si256(d, flip), zero));
            };
            add_chunk(d0);
            add_chunk(d1);
            add_chunk(d2);
            add_chunk(d3);
        }
        // running holds the sum of sums[k] * (31 - k); the cycle needs sum of sums[k] * k.
        const __m256i weighted =
            _mm256_sub_epi64(_mm256_sub_epi64(_mm256_slli_epi64(sums, 5), sums), running);
        high_sum = _mm256_add_epi64(high_sum, weighted);
    }
    const auto cycles = static_cast<std::uint32_t>(i / kWeightCycle);
    std::uint32_t sum =
        HorizontalSum32(
            _mm_add_epi32(_mm256_castsi256_si128(low_sum), _mm256_extracti128_si256(low_sum, 1))) +
        kChunk * HorizontalSum64(_mm_add_epi64(_mm256_castsi256_si128(high_sum),
                                               _mm256_extracti128_si256(high_sum, 1))) -
        cycles * FlipCorrection(kChunk);

    // The last, partial cycle in the direct form, then byte by byte.
    __m256i direct = zero;
    for (; i + 32 <= length; i += 32) {
        const auto* w = reinterpret_cast<const __m256i*>(kWeights.data() + i % kWeightCycle);
        const auto* p = reinterpret_cast<const __m128i*>(data + i);
        const __m256i b0 = _mm256_cvtepi8_epi16(_mm_loadu_si128(p));
        const __m256i b1 = _mm256_cvtepi8_epi16(_mm_loadu_si128(p + 1));
        direct = _mm256_add_epi32(direct, _mm256_madd_epi16(b0, _mm256_load_si256(w)));
        direct = _mm256_add_epi32(direct, _mm256_madd_epi16(b1, _mm256_load_si256(w + 1)));
    }
    sum += HorizontalSum32(
        _mm_add_epi32(_mm256_castsi256_si128(direct), _mm256_extracti128_si256(direct, 1)));
    return sum + SumChecksumBytes(data + i, length - i, i % kWeightCycle);
}

// The direct form over 128-bit lanes, from the byte at i (a multiple of 16) up to the last
// whole 16 bytes; i moves past them.
__attribute__((target("sse2"))) std::uint32_t SumDirectSse2(const unsigned char* data,
                                                            std::size_t length, std::size_t& i) {
    __m128i acc0 = _mm_setzero_si128();
    __m128i acc1 = _mm_setzero_si128();
    const auto add16 = [&](std::size_t at) __attribute__((target("sse2"))) {
        const auto* w = reinterpret_cast<const __m128i*>(kWeights.data() + at % kWeightCycle);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        // Each byte doubled into both halves of a 16-bit lane, shifted down with its sign.
        const __m128i lo = _mm_srai_epi16(_mm_unpacklo_epi8(d, d), 8);
        const __m128i hi = _mm_srai_epi16(_mm_unpackhi_epi8(d, d), 8);
        acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(lo, _mm_load_si128(w)));
        acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(hi, _mm_load_si128(w + 1)));
    };
    for (; i + 64 <= length; i += 64) {
        Prefetch(data + i + kPrefetchDistance);
        add16(i);
        add16(i + 16);
        add16(i + 32);
        add16(i + 48);
    }
    for (; i + 16 <= length; i += 16)
        add16(i);
    return HorizontalSum32(_mm_add_epi32(acc0, acc1));
}

__attribute__((target("ssse3"))) std::uint32_t SumSsse3(const unsigned char* data,
                                                        std::size_t length) {
    constexpr std::uint32_t kChunk = 16;
    const __m128i low_weights =
        _mm_setr_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i zero = _mm_setzero_si128();
    __m128i low_sum = zero;
    __m128i high_sum = zero;
    std::size_t i = 0;
    for (; i + kWeightCycle <= length; i += kWeightCycle) {
        __m128i sums = zero;
        __m128i running = zero;
        for (std::size_t k = 0; k < kWeightCycle; k += 4 * kChunk) {
            const auto* p = reinterpret_cast<const __m128i*>(data + i + k);
            Prefetch(data + i + k + kPrefetchDistance);
            const __m128i d0 = _mm_loadu_si128(p);
            const __m128i d1 = _mm_loadu_si128(p + 1);
            const __m128i d2 = _mm_loadu_si128(p + 2);
            const __m128i d3 = _mm_loadu_si128(p + 3);
            // A 16-bit lane of one chunk stays within ±3,968, so four chunks fit.
            const __m128i low = _mm_add_epi16(_mm_add_epi16(_mm_maddubs_epi16(low_weights, d0),
                                                            _mm_maddubs_epi16(low_weights, d1)),
                                              _mm_add_epi16(_mm_maddubs_epi16(low_weights, d2),
                                                            _mm_maddubs_epi16(low_weights, d3)));
            low_sum = _mm_add_epi32(low_sum, _mm_madd_epi16(low, ones));
            const auto add_chunk = [&](__m128i d) __attribute__((target("ssse3"))) {
                running = _mm_add_epi64(running, sums);
                sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_xor_si128(d, flip), zero));
            };
            add_chunk(d0);
            add_chunk(d1);
            add_chunk(d2);
            add_chunk(d3);
        }
        // running holds the sum of sums[k] * (63 - k); the cycle needs sum of sums[k] * k.
        const __m128i weighted =
            _mm_sub_epi64(_mm_sub_epi64(_mm_slli_epi64(sums, 6), sums), running);
        high_sum = _mm_add_epi64(high_sum, weighted);
    }
    const auto cycles = static_cast<std::uint32_t>(i / kWeightCycle);
    const std::uint32_t sum = HorizontalSum32(low_sum) + kChunk * HorizontalSum64(high_sum) -
                              cycles * FlipCorrection(kChunk) + SumDirectSse2(data, length, i);
    return sum + SumChecksumBytes(data + i, length - i, i % kWeightCycle);
}

__attribute__((target("sse2"))) std::uint32_t SumSse2(const unsigned char* data,
                                                      std::size_t length) {
    std::size_t i = 0;
    const std::uint32_t sum = SumDirectSse2(data, length, i);
    return sum + SumChecksumBytes(data + i, length - i, i % kWeightCycle);
}

#endif

std::uint32_t SumPlain(const unsigned char* data, std::size_t length) {
    return SumChecksumBytes(data, length, 0);
}

} // namespace

std::uint32_t SumChecksumBytes(const unsigned char* data, std::size_t length, std::size_t phase) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto value = static_cast<std::int32_t>(static_cast<signed char>(data[i]));
        const auto weight = static_cast<std::uint32_t>((phase + i) % kWeightCycle + 1);
        sum += static_cast<std::uint32_t>(value) * weight;
    }
    return sum;
}

std::span<const ChecksumKernel> ChecksumKernels() {
#if TLG_CHECKSUM_X86
    __builtin_cpu_init();
    static const ChecksumKernel kernels[] = {
        {"avx2", SumAvx2, __builtin_cpu_supports("avx2") != 0},
        {"ssse3", SumSsse3, __builtin_cpu_supports("ssse3") != 0},
        {"sse2", SumSse2, __builtin_cpu_supports("sse2") != 0},
        {"plain", SumPlain, true},
    };
#else
    static const ChecksumKernel kernels[] = {{"plain", SumPlain, true}};
#endif
    return kernels;
}

const ChecksumKernel& BestChecksumKernel() {
    static const ChecksumKernel& best = []() -> const ChecksumKernel& {
        for (const auto& kernel : ChecksumKernels())
            if (kernel.bAvailable) return kernel;
        return ChecksumKernels().back();
    }();
    return best;
}
