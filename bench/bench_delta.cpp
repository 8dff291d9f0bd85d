// The update of a signature database as a delta, against yardsticks made in the same run:
//   delta_wire_bytes:     the daily patch tlg-manifest publishes (its encoder, same level, window
//                         and jobs) against `zstd --patch-from`; at most 1.1 times its size;
//   delta_wire_vs_xz:     the same patch against the day's added lines alone compressed with
//                         `xz -9e`; at most 1.5 times their size;
//   delta_seven_behind:   the patch from the database of seven days before against
//                         `zstd --patch-from` between the same two files; at most 1.1 times;
//   delta_first_install:  the compressed copy against `zstd` at the same level and window;
//                         at most 1.05 times;
//   delta_apply:          the updater's decoder applying the daily patch into a file against
//                         `zstd -d --patch-from`; at most 1.3 times its time (best of three);
//   delta_peak_memory:    the peak memory of an update run (a process of its own, this program
//                         with --run) that fetches the daily patch from nginx on loopback and
//                         applies it to the installed database; at most 64 MB plus the
//                         database's size.
// The database is 120 MB of SHA-256 hash lines; each day's change adds 2,000 lines (half at
// the end, half scattered) and removes 400. Usage: bench_delta [LEVEL] (default 19).
#include "settings/install_folder.h"
#include "tools/manifest/zstd_encoder.h"
#include "update/checksum.h"
#include "update/delta_index.h"
#include "update/locator.h"
#include "update/release_keys.h"
#include "update/sha256.h"
#include "update/update_run.h"
#include "win32/compression.h"

#include "target_line.h"
#include "tests/support/file_bytes.h"
#include "tests/support/finished_run.h"
#include "tests/support/locator_service.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_addresses.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
constexpr int kDaysBehind = 7;
constexpr const char* kWebAddress = tlg::test::kBenchDeltaWebAddress;
constexpr const char* kLocatorAddress = tlg::test::kBenchDeltaLocatorAddress;
constexpr double kMemoryAllowanceMb = 64.0;

std::string HashLine(std::uint64_t n) {
    return Sha256Hex(&n, sizeof n) + "\n";
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string bytes;
    bytes.reserve(lines.size() * 65);
    for (const std::string& line : lines)
        bytes += line;
    return bytes;
}

// One day's change in one pass: kRemovedLines lines dropped and half the new lines put at
// random places, the other half at the end. The new lines go to added as well.
std::vector<std::string> NextDay(const std::vector<std::string>& lines, int day,
                                 std::string& added) {
    std::mt19937_64 rng(18 + day);
    std::vector<bool> removed(lines.size()), insertBefore(lines.size());
    for (int i = 0; i < kRemovedLines; ++i)
        removed[rng() % lines.size()] = true;
    for (int i = 0; i < kAddedLines / 2; ++i)
        insertBefore[rng() % lines.size()] = true;
    std::uint64_t next = 1'000'000'000ull * static_cast<std::uint64_t>(day);
    const auto newLine = [&] {
        std::string line = HashLine(next++);
        added += line;
        return line;
    };
    std::vector<std::string> result;
    result.reserve(lines.size() + kAddedLines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (insertBefore[i]) result.push_back(newLine());
        if (!removed[i]) result.push_back(lines[i]);
    }
    while (added.size() < kAddedLines * 65u)
        result.push_back(newLine());
    return result;
}

// The databases of kDaysBehind + 1 days, the oldest first, and the last day's added lines.
std::vector<std::string> Databases(std::string& lastAdded) {
    std::vector<std::string> lines;
    for (std::uint64_t n = 0; lines.size() * 65 < kDatabaseBytes; ++n)
        lines.push_back(HashLine(n));
    std::vector<std::string> days{Joined(lines)};
    for (int day = 1; day <= kDaysBehind; ++day) {
        lastAdded.clear();
        lines = NextDay(lines, day, lastAdded);
        days.push_back(Joined(lines));
    }
    return days;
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
    PrintTarget(name, Formatted("%.3fx %s", ratio, detail.c_str()), Formatted("<= %.2fx", goal),
                ratio > 0 && ratio <= goal);
}

// The size of what a command line wrote to out, 0 when it failed.
std::size_t MadeBy(const std::vector<std::string>& command, const std::string& out) {
    const auto made = tlg::test::RunToEnd(command);
    return made.status == 0 ? Read(out).size() : 0;
}

void SizeTarget(const char* name, std::size_t ours, std::size_t theirs, double goal,
                const char* what) {
    Target(name, theirs ? static_cast<double>(ours) / static_cast<double>(theirs) : 0.0, goal,
           Formatted("(%zu vs %zu B %s)", ours, theirs, what));
}

// One update run in this process, of the release the locator names; its peak resident memory
// (VmHWM, in kB) goes to the file peakFile. The kernel's count for the whole process would
// include this program's own databases: the process is spawned from them, and the memory it
// shared until its exec counts towards it.
int RunOneUpdate(const char* host, const char* port, const char* peakFile) {
    SetLocatorSettings({host, std::atoi(port), 5000});
    SetReleaseKeys({});
    RunUpdate(nullptr);
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) Write(peakFile, line.substr(6));
    return 0;
}

// A release of today's database with its index offering the patch from yesterday's, on nginx;
// an installation holding yesterday's. The update run's peak memory while it fetches and
// applies the patch, against the allowance over the database's size.
bool MeasurePeakMemory(const std::string& root, const std::string& yesterday,
                       const std::string& today, const std::string& patch) {
    namespace fs = std::filesystem;
    const fs::path base(root), release = base / "www" / "daily", install = base / "install";
    ::setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (base / "state").c_str(), 1);
    // The run's registry says the run-time libraries are installed.
    WriteRegistryString(HKEY_CURRENT_USER, "Software\\TovoNet\\TovoLiteGuard", "VCREDIST", "si");
    fs::create_directories(release / kDeltaObjectFolder);
    fs::create_directories(install);
    Write(release / "signatures.db", today);
    Write(install / "signatures.db", yesterday);
    Write(release / "tlgrep.ini", "signatures.db;" + std::to_string(today.size()) + ";" +
                                      std::to_string(ComputeChecksum(today.data(), today.size())) +
                                      "\r\n");
    const Sha256Digest patchDigest = *Sha256(patch.data(), patch.size());
    DeltaIndex index;
    DeltaFile& file = index.files["signatures.db"];
    file.digest = *Sha256(today.data(), today.size());
    file.uSize = static_cast<std::uint32_t>(today.size());
    file.patches[*Sha256(yesterday.data(), yesterday.size())] = {
        patchDigest, static_cast<std::uint32_t>(patch.size())};
    Write(release / kDeltaIndexName, FormatDeltaIndex(index));
    Write(release / DeltaObjectPath(patchDigest), patch);

    tlg::test::NginxServer nginx(kWebAddress, (base / "www").string());
    tlg::test::LocatorService locator(kLocatorAddress, "http://" + nginx.HostPort() + "/daily;");
    const std::string peakFile = (base / "peak.kb").string();
    const tlg::test::FinishedRun run =
        tlg::test::RunToEnd({fs::canonical("/proc/self/exe").string(), "--run", kLocatorAddress,
                             std::to_string(locator.Port()), peakFile},
                            {}, install.string());
    const std::string installed = Read(install / "signatures.db");
    const double goalMb = kMemoryAllowanceMb + static_cast<double>(today.size()) / (1 << 20);
    const long peakKb = std::atol(Read(peakFile).c_str());
    if (run.status != 0 || installed != today || peakKb <= 0) {
        PrintTarget("delta_peak_memory", "failed: the database was not updated",
                    Formatted("<= %.1f MB", goalMb), false);
        return false;
    }
    const double peakMb = static_cast<double>(peakKb) / 1024.0;
    PrintTarget("delta_peak_memory",
                Formatted("%.1f MB (a %.1f MB database, a %zu B patch)", peakMb,
                          static_cast<double>(today.size()) / (1 << 20), patch.size()),
                Formatted("<= %.1f MB", goalMb), peakMb <= goalMb);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--run")
        return RunOneUpdate(argv[2], argv[3], argv[4]);
    const int level = argc > 1 ? std::atoi(argv[1]) : kDefaultDeltaLevel;
    tlg::test::TempDir dir;
    std::string added;
    const std::vector<std::string> days = Databases(added);
    const std::string& today = days.back();
    const std::string& yesterday = days[days.size() - 2];
    const std::string& weekAgo = days.front();
    const std::string base = dir / "yesterday.db", target = dir / "today.db";
    const std::string oldest = dir / "week-ago.db", addedLines = dir / "added.txt";
    Write(base, yesterday);
    Write(target, today);
    Write(oldest, weekAgo);
    Write(addedLines, added);
    // The window and jobs both use: those tlg-manifest's encoder picks for these sizes.
    const PatchLayout layout = PatchLayoutFor(yesterday.size(), today.size(), level);
    const int window = layout.iWindowLog;
    const std::string windowOption = "--long=" + std::to_string(window);
    const std::string jobOption = "-B" + std::to_string(layout.uJobSize);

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
                             jobOption, "--patch-from=" + base, target, "-o", theirs});
    const double zstdSeconds = Seconds(start);
    const std::size_t theirSize = Read(theirs).size();
    if (made.status != 0 || theirSize == 0) {
        std::printf("target delta_wire_bytes: zstd failed: %s short\n", made.err.c_str());
        return 1;
    }
    std::printf("level %d, window 2^%d, %s: ours %zu bytes in %.1f s, zstd %zu bytes in %.1f s, "
                "database %zu bytes\n",
                level, window, layout.uJobSize ? jobOption.c_str() : "libzstd's jobs", patch.size(),
                encodeSeconds, theirSize, zstdSeconds, today.size());
    SizeTarget("delta_wire_bytes", patch.size(), theirSize, 1.1, "zstd --patch-from");
    SizeTarget("delta_wire_vs_xz", patch.size(),
               MadeBy({"/usr/bin/xz", "-q", "-k", "-f", "-9e", addedLines}, addedLines + ".xz"),
               1.5, "xz -9e of the added lines");

    std::string frame;
    const std::string_view weekAgoBytes = weekAgo;
    if (EncodeFrame(today, &weekAgoBytes, level, frame, error))
        SizeTarget("delta_seven_behind", frame.size(),
                   MadeBy({"/usr/bin/zstd", "-q", "-f", "-" + std::to_string(level), windowOption,
                           jobOption, "--patch-from=" + oldest, target, "-o", dir / "week.zst"},
                          dir / "week.zst"),
                   1.1, "zstd --patch-from");
    else
        PrintTarget("delta_seven_behind", error, "<= 1.10x", false);
    if (EncodeFrame(today, nullptr, level, frame, error))
        SizeTarget("delta_first_install", frame.size(),
                   MadeBy({"/usr/bin/zstd", "-q", "-f", "-" + std::to_string(level), windowOption,
                           target, "-o", dir / "copy.zst"},
                          dir / "copy.zst"),
                   1.05, "zstd");
    else
        PrintTarget("delta_first_install", error, "<= 1.05x", false);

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
    return MeasurePeakMemory(dir / "memory", yesterday, today, patch) ? 0 : 1;
}
