// The daily update of a signature database as a delta, against zstd's own command line on the
// same two files in the same run:
//   delta_wire_bytes: the patch tlg-manifest publishes (its encoder, same level and window)
//                     against `zstd --patch-from`; at most 1.1 times its size;
//   delta_apply:      the updater's decoder applying it into a file against
//                     `zstd -d --patch-from`; at most 1.3 times its time (best of three).
// The database is 120 MB of SHA-256 hash lines; the day's change adds 2,000 lines (half at the
// end, half scattered) and removes 400. Usage: bench_delta [LEVEL] (default 19).
#include "tools/manifest/zstd_encoder.h"
#include "update/sha256.h"
#include "win32/compression.h"

#include "tests/support/file_bytes.h"
#include "tests/support/finished_run.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kDatabaseBytes = 120'000'000;
constexpr int kAddedLines = 2000;
constexpr int kRemovedLines = 400;
constexpr int kTimings = 3;

std::string HashLine(std::uint64_t n) {
    return Sha256Hex(&n, sizeof n) + "\n";
}

void Databases(std::string& yesterday, std::string& today) {
    std::vector<std::string> lines;
    for (std::uint64_t n = 0; lines.size() * 65 < kDatabaseBytes; ++n)
        lines.push_back(HashLine(n));
    for (const std::string& line : lines)
        yesterday += line;
    std::mt19937_64 rng(18);
    for (int i = 0; i < kRemovedLines; ++i)
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(rng() % lines.size()));
    for (int i = 0; i < kAddedLines / 2; ++i)
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(rng() % lines.size()),
                     HashLine(1'000'000'000 + i));
    for (int i = kAddedLines / 2; i < kAddedLines; ++i)
        lines.push_back(HashLine(1'000'000'000 + i));
    for (const std::string& line : lines)
        today += line;
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const std::string& path) {
    return tlg::test::ReadFile(path);
}

double Seconds(const std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

BOOL WriteOut(LPVOID context, LPCVOID data, DWORD size) {
    return std::fwrite(data, 1, size, static_cast<std::FILE*>(context)) == size;
}

// The updater's way: the patch read in pieces, decoded against the base into a file.
bool ApplyPatch(const std::string& patch, const std::string& base, const std::string& out,
                DWORD size) {
    std::FILE* file = std::fopen(out.c_str(), "wb");
    DECOMPRESS_STREAM_HANDLE stream = nullptr;
    bool ok = file != nullptr && CreateDecompressStreamA(base.c_str(), size, &stream);
    constexpr std::size_t kPiece = 64 * 1024;
    for (std::size_t at = 0; ok && at < patch.size(); at += kPiece)
        ok = DecompressStreamWrite(stream, patch.data() + at,
                                   static_cast<DWORD>(std::min(kPiece, patch.size() - at)),
                                   WriteOut, file);
    ok = ok && FinishDecompressStream(stream);
    CloseDecompressStream(stream);
    if (file != nullptr) ok = std::fclose(file) == 0 && ok;
    return ok;
}

void Target(const char* name, double ratio, double goal, const std::string& detail) {
    std::printf("target %s: %.3fx %s (goal <= %.2fx) %s\n", name, ratio, detail.c_str(), goal,
                ratio > 0 && ratio <= goal ? "ok" : "short");
}

} // namespace

int main(int argc, char** argv) {
    const int level = argc > 1 ? std::atoi(argv[1]) : kDefaultDeltaLevel;
    tlg::test::TempDir dir;
    std::string yesterday, today;
    Databases(yesterday, today);
    const std::string base = dir / "yesterday.db", target = dir / "today.db";
    Write(base, yesterday);
    Write(target, today);
    // The window both use: the one tlg-manifest's encoder picks for these sizes.
    const int window = std::bit_width(std::max(yesterday.size(), today.size())) + 1;
    const std::string windowOption = "--long=" + std::to_string(window);

    auto start = std::chrono::steady_clock::now();
    std::string patch, error;
    const std::string_view baseBytes = yesterday;
    if (!EncodeFrame(today, &baseBytes, level, patch, error)) {
        std::printf("target delta_wire_bytes: %s short\n", error.c_str());
        return 1;
    }
    const double encodeSeconds = Seconds(start);
    const std::string ours = dir / "ours.zst", theirs = dir / "theirs.zst";
    Write(ours, patch);

    start = std::chrono::steady_clock::now();
    const auto made =
        tlg::test::RunToEnd({"/usr/bin/zstd", "-q", "-f", "-" + std::to_string(level), windowOption,
                             "--patch-from=" + base, target, "-o", theirs});
    const double zstdSeconds = Seconds(start);
    const std::size_t theirSize = Read(theirs).size();
    if (made.status != 0 || theirSize == 0) {
        std::printf("target delta_wire_bytes: zstd failed: %s short\n", made.err.c_str());
        return 1;
    }
    std::printf("level %d, window 2^%d: ours %zu bytes in %.1f s, zstd %zu bytes in %.1f s, "
                "database %zu bytes\n",
                level, window, patch.size(), encodeSeconds, theirSize, zstdSeconds, today.size());
    Target("delta_wire_bytes", static_cast<double>(patch.size()) / static_cast<double>(theirSize),
           1.1, "(" + std::to_string(patch.size()) + " vs " + std::to_string(theirSize) + " B)");

    double best = 1e9, bestZstd = 1e9;
    bool same = true;
    for (int i = 0; i < kTimings; ++i) {
        start = std::chrono::steady_clock::now();
        const bool applied =
            ApplyPatch(patch, base, dir / "out.db", static_cast<DWORD>(today.size()));
        best = std::min(best, Seconds(start));
        same = same && applied;
        start = std::chrono::steady_clock::now();
        const auto decoded =
            tlg::test::RunToEnd({"/usr/bin/zstd", "-q", "-f", "-d", windowOption,
                                 "--patch-from=" + base, ours, "-o", dir / "zstd.db"});
        bestZstd = std::min(bestZstd, Seconds(start));
        same = same && decoded.status == 0;
    }
    same = same && Read(dir / "out.db") == today && Read(dir / "zstd.db") == today;
    if (!same) {
        std::printf("target delta_apply: the result is not the file short\n");
        return 1;
    }
    char detail[96];
    std::snprintf(detail, sizeof detail, "(%.0f ms vs %.0f ms, best of %d)", best * 1000,
                  bestZstd * 1000, kTimings);
    Target("delta_apply", best / bestZstd, 1.3, detail);
    return 0;
}
