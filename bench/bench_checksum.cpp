// The checksum against two yardsticks over the same buffers: zlib's crc32 on 30 MB (a
// checksum that must be clearly beaten) and memchr on 256 MB (a scan bound by memory alone).
#include "target_reporter.h"

#include "update/checksum.h"
#include "update/checksum_kernels.h"

#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kSmall = 30u << 20;
constexpr std::size_t kLarge = 256u << 20;

// Random bytes without any 0x00, so memchr for it reads the whole buffer.
const std::vector<unsigned char>& Buffer(std::size_t size) {
    static std::map<std::size_t, std::vector<unsigned char>> buffers;
    auto& buffer = buffers[size];
    if (buffer.empty()) {
        buffer.resize(size);
        std::mt19937_64 rng(size);
        for (std::size_t i = 0; i < size; i += 8) {
            std::uint64_t v = rng() | 0x0101010101010101ull;
            std::memcpy(buffer.data() + i, &v, std::min<std::size_t>(8, size - i));
        }
    }
    return buffer;
}

void SetBytes(benchmark::State& state, std::size_t size) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void Checksum(benchmark::State& state, std::size_t size) {
    const auto& buffer = Buffer(size);
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeChecksum(buffer.data(), size));
    SetBytes(state, size);
}

void Crc32(benchmark::State& state, std::size_t size) {
    const auto& buffer = Buffer(size);
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, buffer.data(), static_cast<uInt>(size)));
    SetBytes(state, size);
}

void Memchr(benchmark::State& state, std::size_t size) {
    const auto& buffer = Buffer(size);
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memchr(buffer.data(), 0, size));
    SetBytes(state, size);
}

void Kernel(benchmark::State& state, const ChecksumKernel* kernel) {
    const auto& buffer = Buffer(kSmall);
    for (auto _ : state)
        benchmark::DoNotOptimize(kernel->pfnSum(buffer.data(), kSmall));
    SetBytes(state, kSmall);
}

} // namespace

int main(int argc, char** argv) {
    // Each side's fastest of five: a single run on a busy machine says more about the others.
    benchmark::RegisterBenchmark("checksum/30MB", Checksum, kSmall)->Repetitions(5);
    benchmark::RegisterBenchmark("crc32/30MB", Crc32, kSmall)->Repetitions(5);
    benchmark::RegisterBenchmark("checksum/256MB", Checksum, kLarge)->Repetitions(5);
    benchmark::RegisterBenchmark("memchr/256MB", Memchr, kLarge)->Repetitions(5);
    // Every kernel this processor has, for comparison; the targets use the dispatched one.
    for (const auto& kernel : ChecksumKernels()) {
        if (kernel.bAvailable)
            benchmark::RegisterBenchmark((std::string("kernel/") + kernel.pszName).c_str(), Kernel,
                                         &kernel);
    }

    TargetReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    reporter.PrintSpeedup("checksum_30MB_vs_crc32", "checksum/30MB", "crc32/30MB", 2.5);
    reporter.PrintSpeedup("checksum_256MB_vs_memchr", "checksum/256MB", "memchr/256MB", 0.8);
    return 0;
}
