// The shipped updater as a whole, in a private network with the vendor side (as the end-to-end
// tests run it), each target against a yardstick measured in the same run:
// - the whole chain over an up-to-date installation of 2,000 files (the first process, the
//   working copy, its check of every file, the scanner's start, the end) against the floor the
//   program's design sets for it: the manifest maker's time over the same folder plus the two
//   100 ms timer ticks the main window waits before the run starts and after it ends;
// - the working copy's peak memory during an update of 500 files, against 40 MB plus twice the
//   largest file.
#include "tests/e2e/process_chain.h"
#include "tests/e2e/scanner_folder.h"
#include "tests/e2e/test_user.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vendor_side.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace tlg::test;
namespace fs = std::filesystem;

constexpr int kCheckFiles = 2000;
constexpr std::size_t kCheckFileSize = 10 * 1000;
constexpr int kUpdateFiles = 500;
constexpr int kRounds = 3;
constexpr double kTimerTicksMs = 200;
constexpr int kChainTimeoutMs = 120000;

std::string Content(int file, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + file * 7 + i / 4093) & 0xFF);
    return bytes;
}

// Runs program in folder as the user; milliseconds until it and all it started ended (-1 on
// failure), and the chain for a look at how each ended.
double TimeChain(const TestUser& user, const std::string& program,
                 const std::vector<std::string>& arguments, const std::string& folder,
                 std::unique_ptr<ProcessChain>* kept = nullptr) {
    ProgramStart start;
    start.program = program;
    start.arguments = arguments;
    start.folder = folder;
    start.environment = user.Environment();
    const auto begin = std::chrono::steady_clock::now();
    auto chain = std::make_unique<ProcessChain>(start);
    if (!chain->WaitAll(kChainTimeoutMs)) return -1;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    for (const EndedProcess& ended : chain->Ended())
        if (ended.exitStatus != 0) return -1;
    if (kept) *kept = std::move(chain);
    return ms;
}

void PrintNotMeasured(const char* why) {
    for (const char* target : {"program_chain_check_2000", "program_peak_memory_500"})
        std::printf("target %s: not measured (%s) short\n", target, why);
}

} // namespace

int main() {
    const std::string refusal = EnterVendorNetwork();
    if (!refusal.empty()) {
        PrintNotMeasured(("no private network: " + refusal).c_str());
        return 1;
    }
    TestUser user;

    // An up-to-date installation of 2,000 files: the whole chain against its floor.
    double bestChain = 1e12, bestManifest = 1e12;
    {
        TempDir release;
        for (int file = 0; file < kCheckFiles; ++file)
            release.WriteFile("data/f" + std::to_string(file) + ".dat", Content(file, kCheckFileSize));
        release.WriteFile("tovoliteguard.exe", StandInScanner(user.ScannerLog()));
        VendorSideSettings settings;
        settings.release = release.Path();
        VendorSide vendor(settings);
        const std::string install = user.Folder("check");
        fs::copy(release.Path(), install, fs::copy_options::recursive);
        fs::remove(install + "/tlgrep.ini");
        MakeScannerFolder(install, user.ScannerLog());
        for (int round = 0; round < kRounds; ++round) {
            const double chain = TimeChain(user, install + "/tovoliteguardupdater.exe", {}, install);
            const double manifest = TimeChain(user, TLG_MANIFEST_TOOL, {install}, install);
            if (chain < 0 || manifest < 0) {
                PrintNotMeasured("a run failed");
                return 1;
            }
            std::printf("check round %d: whole chain %.1f ms, manifest maker %.1f ms\n", round + 1,
                        chain, manifest);
            bestChain = std::min(bestChain, chain);
            bestManifest = std::min(bestManifest, manifest);
        }
    }
    const double floor = bestManifest + kTimerTicksMs;
    const double ratio = bestChain / floor;
    std::printf("target program_chain_check_2000: %.2fx the floor (%.1f ms vs %.1f ms: manifest "
                "maker %.1f ms + %.0f ms of timer ticks, best of %d) (goal <= 1.30x) %s\n",
                ratio, bestChain, floor, bestManifest, kTimerTicksMs, kRounds,
                ratio <= 1.3 ? "ok" : "short");

    // An update of 500 files into an empty installation: the working copy's peak memory.
    long peakKb = 0;
    std::size_t largest = 0;
    {
        TempDir release;
        for (int file = 0; file < kUpdateFiles; ++file) {
            const std::size_t size = file == kUpdateFiles / 2 ? 2000 * 1000 : 20000 + 300 * file;
            largest = std::max(largest, size);
            release.WriteFile("data/f" + std::to_string(file) + ".dat", Content(file, size));
        }
        VendorSideSettings settings;
        settings.release = release.Path();
        VendorSide vendor(settings);
        const std::string install = user.Folder("update");
        MakeScannerFolder(install, user.ScannerLog());
        InstallUpdater(install, "tlgupd.exe");
        std::unique_ptr<ProcessChain> chain;
        if (TimeChain(user, install + "/tlgupd.exe", {"/nocopy"}, install, &chain) < 0 ||
            !fs::exists(install + "/data/f" + std::to_string(kUpdateFiles - 1) + ".dat")) {
            PrintNotMeasured("the update failed");
            return 1;
        }
        for (const EndedProcess& ended : chain->EndedNamed(ProcessName("tlgupd.exe")))
            peakKb = std::max(peakKb, ended.peakKb);
    }
    const double peakMb = peakKb / 1024.0;
    const double goalMb = 40 + 2 * largest / 1e6;
    std::printf("target program_peak_memory_500: %.1f MB (largest file %.1f MB) (goal < %.1f MB) "
                "%s\n",
                peakMb, largest / 1e6, goalMb, peakMb > 0 && peakMb < goalMb ? "ok" : "short");
    return 0;
}
