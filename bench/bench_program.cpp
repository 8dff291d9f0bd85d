// The shipped updater as a whole, in a private network with the vendor side (as the end-to-end
// tests run it), each target against a yardstick measured in the same run:
// - the whole chain over an up-to-date installation of 2,000 files (the first process, the
//   working copy, its check of every file, the scanner's start, the end) against the floor the
//   program's design sets for it: the manifest maker's time over the same folder plus the two
//   100 ms timer ticks the main window waits before the run starts and after it ends;
// - the working copy's peak memory during an update of 500 files, against 40 MB plus twice the
//   largest file;
// - the start of the working copy to the first painted frame of its main window, on SDL's dummy
//   video driver and on a terminal without a display, against a minimal SDL2 program that opens
//   a window of the same size and presents one frame on the dummy driver.
//
// The frames are seen from outside, with nothing in the program for the benchmark: SDL's dummy
// driver saves every presented frame as "SDL_window<id>-<number>.bmp" in the current directory
// when SDL_VIDEO_DUMMY_SAVE_FRAMES is set (an SDL hint read from the environment), and the
// display of a terminal writes its first status block when the window is first presented.
#include "target_line.h"
#include "tests/e2e/process_chain.h"
#include "tests/e2e/pseudo_terminal.h"
#include "tests/e2e/scanner_folder.h"
#include "tests/e2e/test_user.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vendor_side.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using namespace tlg::test;
namespace fs = std::filesystem;

constexpr int kCheckFiles = 2000;
constexpr std::size_t kCheckFileSize = 10 * 1000;
constexpr int kUpdateFiles = 500;
constexpr int kRounds = 3;
constexpr double kTimerTicksMs = 200;
constexpr int kChainTimeoutMs = 120000;
constexpr int kFrameRounds = 5;
constexpr int kFrameTimeoutMs = 20000;
constexpr double kFrameGoal = 2.0;
// The status block's label of the overall bar in the scanner folder's language (English).
constexpr const char* kTerminalBlockText = "Update progress";
constexpr const char* kFramePrefix = "SDL_window";
constexpr const char* kFirstFrameSuffix = "-00000001.bmp";
// The windows go to SDL's dummy driver; the display name only tells the program that there
// is a display to ask SDL for.
const std::vector<std::string> kSdlDummy = {"TLG_DISPLAY", "DISPLAY=:99", "SDL_VIDEODRIVER=dummy",
                                            "SDL_VIDEO_DUMMY_SAVE_FRAMES=1"};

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
    for (const char* target : {"program_chain_check_2000", "program_peak_memory_500",
                               "program_first_frame_sdl_dummy", "program_first_frame_terminal"})
        PrintUnmeasured(target, why);
}

// Waits for the first frame SDL's dummy driver saves in a folder: the file is whole when it
// is closed after writing.
class FirstFrameWatch {
public:
    explicit FirstFrameWatch(const std::string& folder)
        : m_folder(folder), m_fd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        if (m_fd >= 0) inotify_add_watch(m_fd, folder.c_str(), IN_CLOSE_WRITE);
    }
    ~FirstFrameWatch() {
        if (m_fd >= 0) close(m_fd);
        for (const auto& entry : fs::directory_iterator(m_folder))
            if (entry.path().filename().string().rfind(kFramePrefix, 0) == 0) fs::remove(entry);
    }
    FirstFrameWatch(const FirstFrameWatch&) = delete;
    FirstFrameWatch& operator=(const FirstFrameWatch&) = delete;

    // The path of the first frame once it is written; "" after timeoutMs.
    std::string Wait(int timeoutMs) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_fd >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{m_fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            alignas(inotify_event) char buffer[4096];
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len ? event->name : "";
                if (name.rfind(kFramePrefix, 0) == 0 &&
                    name.size() > std::strlen(kFirstFrameSuffix) &&
                    name.compare(name.size() - std::strlen(kFirstFrameSuffix), std::string::npos,
                                 kFirstFrameSuffix) == 0)
                    return m_folder + "/" + name;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return "";
    }

private:
    std::string m_folder;
    int m_fd;
};

double MillisecondsSince(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
        .count();
}

// Milliseconds from the start of program to its first frame on SDL's dummy driver (-1 when
// none came); the frame's width and height from its bitmap header. What is still running
// afterwards is killed.
double TimeFirstSdlFrame(const TestUser& user, const std::string& program,
                         const std::vector<std::string>& arguments, const std::string& folder,
                         int* width = nullptr, int* height = nullptr) {
    FirstFrameWatch watch(folder);
    ProgramStart start;
    start.program = program;
    start.arguments = arguments;
    start.folder = folder;
    start.environment = user.Environment(kSdlDummy);
    const auto begin = std::chrono::steady_clock::now();
    ProcessChain chain(start);
    const std::string frame = watch.Wait(kFrameTimeoutMs);
    const double ms = MillisecondsSince(begin);
    if (frame.empty()) return -1;
    if (width && height) {
        // BITMAPINFOHEADER after the 14-byte file header: width at 18, height at 22.
        std::ifstream bitmap(frame, std::ios::binary);
        std::int32_t size[2] = {0, 0};
        bitmap.seekg(18);
        bitmap.read(reinterpret_cast<char*>(size), sizeof size);
        *width = size[0];
        *height = size[1] < 0 ? -size[1] : size[1];
    }
    return ms;
}

// Milliseconds from the start of program on a terminal to its first status block (-1 when
// none came). What is still running afterwards is killed.
double TimeFirstTerminalBlock(const TestUser& user, const std::string& program,
                              const std::vector<std::string>& arguments,
                              const std::string& folder) {
    ProgramStart start;
    start.program = program;
    start.arguments = arguments;
    start.folder = folder;
    start.environment = user.Environment({"TERM=xterm"});
    start.input = ProgramStart::Input::terminal;
    const auto begin = std::chrono::steady_clock::now();
    ProcessChain chain(start);
    const bool shown = chain.Terminal()->WaitFor(kTerminalBlockText, kFrameTimeoutMs);
    const double ms = MillisecondsSince(begin);
    return shown ? ms : -1;
}

void PrintFrameTarget(const char* target, double program, double yardstick) {
    const double ratio = program / yardstick;
    PrintTarget(target,
                Formatted("%.2fx the minimal SDL2 program (%.1f ms vs %.1f ms, best of %d)", ratio,
                          program, yardstick, kFrameRounds),
                Formatted("<= %.2fx", kFrameGoal), program > 0 && ratio <= kFrameGoal);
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
            release.WriteFile("data/f" + std::to_string(file) + ".dat",
                              Content(file, kCheckFileSize));
        release.WriteFile("tovoliteguard.exe", StandInScanner(user.ScannerLog()));
        VendorSideSettings settings;
        settings.release = release.Path();
        VendorSide vendor(settings);
        const std::string install = user.Folder("check");
        fs::copy(release.Path(), install, fs::copy_options::recursive);
        fs::remove(install + "/tlgrep.ini");
        MakeScannerFolder(install, user.ScannerLog());
        for (int round = 0; round < kRounds; ++round) {
            const double chain =
                TimeChain(user, install + "/tovoliteguardupdater.exe", {}, install);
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
    PrintTarget(
        "program_chain_check_2000",
        Formatted("%.2fx the floor (%.1f ms vs %.1f ms: manifest maker %.1f ms + %.0f ms of "
                  "timer ticks, best of %d)",
                  ratio, bestChain, floor, bestManifest, kTimerTicksMs, kRounds),
        "<= 1.30x", ratio <= 1.3);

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
    PrintTarget("program_peak_memory_500",
                Formatted("%.1f MB (largest file %.1f MB)", peakMb, largest / 1e6),
                Formatted("< %.1f MB", goalMb), peakMb > 0 && peakMb < goalMb);

    // The working copy's first painted frame, against the minimal SDL2 program showing a window
    // of the same size; each side's best of the rounds, taken in turn.
    double bestSdl = 1e12, bestTerminal = 1e12, bestYardstick = 1e12;
    {
        TempDir release;
        release.WriteFile("data/f0.dat", Content(0, kCheckFileSize));
        VendorSideSettings settings;
        settings.release = release.Path();
        VendorSide vendor(settings);
        const std::string install = user.Folder("frame");
        const std::string yardstickFolder = user.Folder("frame-yardstick");
        fs::create_directories(yardstickFolder);
        MakeScannerFolder(install, user.ScannerLog());
        const std::string workingCopy = InstallUpdater(install, "tlgupd.exe");
        int width = 0, height = 0;
        if (TimeFirstSdlFrame(user, workingCopy, {"/nocopy"}, install, &width, &height) < 0 ||
            width <= 0 || height <= 0) {
            PrintNotMeasured("no frame from the working copy on SDL's dummy driver");
            return 1;
        }
        const std::vector<std::string> size = {std::to_string(width), std::to_string(height)};
        for (int round = 0; round < kFrameRounds; ++round) {
            const double sdl = TimeFirstSdlFrame(user, workingCopy, {"/nocopy"}, install);
            const double yardstick =
                TimeFirstSdlFrame(user, TLG_SDL_ONE_FRAME, size, yardstickFolder);
            const double terminal = TimeFirstTerminalBlock(user, workingCopy, {"/nocopy"}, install);
            if (sdl < 0 || yardstick < 0 || terminal < 0) {
                PrintNotMeasured("a first frame did not come");
                return 1;
            }
            std::printf("frame round %d: working copy %.1f ms on SDL's dummy driver, %.1f ms on a "
                        "terminal; minimal SDL2 program (%dx%d) %.1f ms\n",
                        round + 1, sdl, terminal, width, height, yardstick);
            bestSdl = std::min(bestSdl, sdl);
            bestTerminal = std::min(bestTerminal, terminal);
            bestYardstick = std::min(bestYardstick, yardstick);
        }
    }
    PrintFrameTarget("program_first_frame_sdl_dummy", bestSdl, bestYardstick);
    PrintFrameTarget("program_first_frame_terminal", bestTerminal, bestYardstick);
    return 0;
}
