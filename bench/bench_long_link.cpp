// The shipped updater over an emulated long link (emulated_link.h: two network namespaces,
// real kernel TCP, 50 ms round trip), each target against a yardstick measured over the same
// link in the same run:
// - a first install of 300 small files into a scanner folder without them, against
//   `curl --parallel` fetching the same 300 files (best of 3; and, for information, curl fetching
//   them one after another over one connection); once without loss and once with 1 % of the frames
//   lost in each direction;
// - a daily update that changed 5 of the 300 files: the round trips of its network part, from
//   the locator's answer to the last byte. The run is timed over the 50 ms link and over the
//   same link without delay; the difference is what the run waits on the link, and divided by
//   the difference of the two links' TCP connect times (measured in the same rounds) it counts
//   the round trips the run waits for one after another. The locator's own exchange (one
//   datagram each way) comes before its answer and is taken off.
// The program needs root (namespaces, tap devices) and vde_switch and wirefilter; where either
// is refused it says why in one "skipped:" line and ends with status 0.
#include "bench/emulated_link.h"
#include "bench/target_reporter.h"

#include "tests/e2e/process_chain.h"
#include "tests/e2e/scanner_folder.h"
#include "tests/e2e/test_user.h"
#include "tests/support/child_process.h"
#include "tests/support/private_network.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vendor_side.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace tlg::test;
using tlg::bench::EmulatedLink;
namespace fs = std::filesystem;

constexpr int kFiles = 300;
constexpr int kChangedFiles = 5;
constexpr int kOneWayDelayMs = 25;
constexpr double kLossPercent = 1;
constexpr int kDailyRounds = 3;
// curl --parallel takes well under a second and varies by a third from round to round: the
// yardstick is its best of a few.
constexpr int kCurlParallelRounds = 3;
constexpr int kRoundTripSamples = 9;
constexpr int kHttpPort = 80;
constexpr int kRunTimeoutMs = 120000;
constexpr double kInstallGoal = 2.0;
constexpr double kInstallLossGoal = 2.5;
constexpr double kDailyGoalRoundTrips = 6;
// The locator's request and answer: one round trip before the part that is counted.
constexpr double kLocatorRoundTrips = 1;
constexpr const char* kCurl = "/usr/bin/curl";
const std::vector<const char*> kNeededPrograms = {"/usr/bin/vde_switch", "/usr/bin/wirefilter",
                                                  "/usr/sbin/ip", "/usr/sbin/nginx", kCurl};

// What a signal that stops the benchmark must end at once: the updater's process group or
// curl while one runs (0: nothing). The measurements then fail one after another and the
// destructors stop the servers and helpers and remove the folders.
volatile std::sig_atomic_t g_running = 0;
volatile std::sig_atomic_t g_stopped = 0;

extern "C" void StopRunning(int) {
    g_stopped = 1;
    if (const pid_t running = g_running; running != 0) kill(running, SIGKILL);
}

void StopOnSignals() {
    struct sigaction action {};
    action.sa_handler = StopRunning;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

std::string FileName(int file) {
    return "data/f" + std::to_string(file) + ".dat";
}

// A small file of 2 to 8 KB; a new version of it has other bytes.
std::string Content(int file, int version) {
    const std::size_t size = 2000 + static_cast<std::size_t>(file * 53 % 6000);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + file * 7 + version * 29 + i / 4093) & 0xFF);
    return bytes;
}

double SecondsSince(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Everything the benchmarks share: the link, the release on the vendor's side, the user.
class LongLinkRun {
public:
    explicit LongLinkRun(EmulatedLink& link) : m_link(link) {
        for (int file = 0; file < kFiles; ++file)
            m_release.WriteFile(FileName(file), Content(file, 0));
        StartVendorSide();
    }

    // Sets the link's delay and loss; false when nothing passes afterwards.
    bool UseLink(int oneWayDelayMs, double lossPercent) {
        if (oneWayDelayMs == m_delayMs && lossPercent == m_lossPercent) return true;
        m_delayMs = oneWayDelayMs;
        m_lossPercent = lossPercent;
        return m_link.Filter(oneWayDelayMs, lossPercent) && m_link.WaitForPassage(kHttpPort);
    }

    // Seconds the shipped updater takes, from its start until it and all it started ended, in
    // a scanner folder without the release's files; -1 when a process failed or a file is not
    // as released.
    double FirstInstall() {
        const std::string install = m_user.Folder("install-" + std::to_string(++m_folders));
        MakeScannerFolder(install, m_user.ScannerLog());
        const double seconds = RunUpdater(install);
        return seconds >= 0 && HasRelease(install, 0, kFiles) ? seconds : -1;
    }

    // Seconds curl takes to fetch the release's files into an empty folder, all at once or
    // one after another; -1 when it failed.
    double FetchWithCurl(bool parallel) {
        const std::string folder = m_user.Folder("curl-" + std::to_string(++m_folders));
        std::string config;
        for (int file = 0; file < kFiles; ++file)
            config += "url = \"" + m_vendor->DownloadUrl() + FileName(file) + "\"\noutput = \"" +
                      folder + "/" + FileName(file) + "\"\n";
        const std::string configFile = folder + "/curl.config";
        WriteFile(configFile, config);
        std::vector<std::string> argv = {kCurl,           "--silent", "--show-error", "--fail",
                                         "--create-dirs", "--config", configFile};
        if (parallel) argv.push_back("--parallel");
        const auto begin = std::chrono::steady_clock::now();
        ChildProcess curl(argv, folder + "/curl.log");
        g_running = curl.Pid();
        int status = -1;
        const bool ended = curl.Wait(kRunTimeoutMs, &status);
        g_running = 0;
        if (!ended || status != 0) return -1;
        const double seconds = SecondsSince(begin);
        return HasRelease(folder, 0, kFiles) ? seconds : -1;
    }

    // Seconds of a daily update that fetches the changed files into an installation that
    // holds the previous release; the link's connect round trip measured just before it goes
    // to roundTripsMs. -1 when the run failed or did not leave the new files.
    double DailyUpdate(std::vector<double>& roundTripsMs) {
        if (m_daily.empty()) PrepareDailyUpdate();
        for (int file = 0; file < kChangedFiles; ++file)
            WriteFile(m_daily + "/" + FileName(file), Content(file, 0));
        const double roundTrip = m_link.ConnectRoundTripMs(kHttpPort, kRoundTripSamples);
        if (roundTrip < 0) return -1;
        roundTripsMs.push_back(roundTrip);
        const double seconds = RunUpdater(m_daily);
        return seconds >= 0 && HasRelease(m_daily, 1, kChangedFiles) ? seconds : -1;
    }

private:
    void StartVendorSide() {
        m_link.EnterVendorSide();
        m_vendor.reset();
        VendorSideSettings settings;
        settings.release = m_release.Path();
        m_vendor = std::make_unique<VendorSide>(settings);
        m_link.EnterClientSide();
    }

    // An installation of the release as it stands (as a finished run leaves it), and a new
    // release in which the first files changed.
    void PrepareDailyUpdate() {
        m_daily = m_user.Folder("daily");
        fs::copy(m_release.Path(), m_daily, fs::copy_options::recursive);
        fs::remove(m_daily + "/tlgrep.ini");
        MakeScannerFolder(m_daily, m_user.ScannerLog());
        for (int file = 0; file < kChangedFiles; ++file)
            m_release.WriteFile(FileName(file), Content(file, 1));
        StartVendorSide();
    }

    double RunUpdater(const std::string& install) {
        ProgramStart start;
        start.program = install + "/tovoliteguardupdater.exe";
        start.folder = install;
        start.environment = m_user.Environment();
        const auto begin = std::chrono::steady_clock::now();
        ProcessChain chain(start);
        g_running = -chain.FirstPid();
        const bool ended = chain.WaitAll(kRunTimeoutMs);
        g_running = 0;
        if (!ended) return -1;
        const double seconds = SecondsSince(begin);
        for (const EndedProcess& ended : chain.Ended())
            if (ended.exitStatus != 0) return -1;
        return seconds;
    }

    // True when the first `files` files below folder hold the release's given version.
    static bool HasRelease(const std::string& folder, int version, int files) {
        for (int file = 0; file < files; ++file) {
            const std::string path = folder + "/" + FileName(file);
            if (!fs::exists(path) || ReadFile(path) != Content(file, version)) return false;
        }
        return true;
    }

    EmulatedLink& m_link;
    TestUser m_user;
    TempDir m_release;
    std::unique_ptr<VendorSide> m_vendor;
    std::string m_daily;
    int m_folders = 0;
    int m_delayMs = 0;
    double m_lossPercent = 0;
};

// Registers one benchmark that measures once per repetition with `measure` (seconds, or -1 for
// a failure) over the link with this delay and loss.
template <typename Measure>
void Register(LongLinkRun& run, const std::string& name, int oneWayDelayMs, double lossPercent,
              int repetitions, Measure measure) {
    benchmark::RegisterBenchmark(
        name.c_str(),
        [&run, oneWayDelayMs, lossPercent, measure](benchmark::State& state) {
            if (g_stopped) {
                state.SkipWithError("stopped by a signal");
                return;
            }
            if (!run.UseLink(oneWayDelayMs, lossPercent)) {
                state.SkipWithError("the link passes nothing");
                return;
            }
            for (auto _ : state) {
                const double seconds = measure();
                if (seconds < 0) {
                    state.SkipWithError("the run failed");
                    break;
                }
                state.SetIterationTime(seconds);
            }
        })
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
}

// Prints a "subject at most goal times the yardstick" target; false when one was not measured.
bool PrintTimesTarget(const TargetReporter& reporter, const char* target,
                      const std::string& subject, const std::string& yardstick,
                      const std::string& sequential, double goal) {
    const double s = reporter.Seconds(subject), y = reporter.Seconds(yardstick);
    if (s <= 0 || y <= 0) {
        std::printf("target %s: not measured (a run failed) short\n", target);
        return false;
    }
    const double ratio = s / y;
    std::string information;
    if (const double q = reporter.Seconds(sequential); q > 0) {
        char text[64];
        std::snprintf(text, sizeof text, "; curl one at a time %.2f s", q);
        information = text;
    }
    std::printf("target %s: %.2fx curl --parallel (%.2f s vs %.2f s%s) (goal <= %.2fx) %s\n",
                target, ratio, s, y, information.c_str(), goal, ratio <= goal ? "ok" : "short");
    return true;
}

// The mount namespace of the hosts file that sends the updater's built-in names to the vendor
// side's addresses. "" or the reason.
std::string BindVendorNames() {
    if (unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make the mounts private: ") + std::strerror(errno);
    return BindHostsFile("127.0.0.1 localhost\n" + std::string(kVendorWebAddress) + " " +
                         kVendorWebHost + "\n" + kRuntimeHostAddress + " " + kRuntimeHost + "\n");
}

// Runs the benchmarks over the link and prints the targets; the exit status.
int MeasureAndReport(EmulatedLink& link, int argc, char** argv) {
    LongLinkRun run(link);
    std::vector<double> delayedRoundTrips, directRoundTrips;
    Register(run, "first_install_updater", kOneWayDelayMs, 0, 1,
             [&] { return run.FirstInstall(); });
    Register(run, "first_install_curl_parallel", kOneWayDelayMs, 0, kCurlParallelRounds,
             [&] { return run.FetchWithCurl(true); });
    Register(run, "first_install_curl_sequential", kOneWayDelayMs, 0, 1,
             [&] { return run.FetchWithCurl(false); });
    Register(run, "first_install_updater_loss", kOneWayDelayMs, kLossPercent, 1,
             [&] { return run.FirstInstall(); });
    Register(run, "first_install_curl_parallel_loss", kOneWayDelayMs, kLossPercent,
             kCurlParallelRounds, [&] { return run.FetchWithCurl(true); });
    Register(run, "daily_update_updater", kOneWayDelayMs, 0, kDailyRounds,
             [&] { return run.DailyUpdate(delayedRoundTrips); });
    Register(run, "daily_update_updater_no_delay", 0, 0, kDailyRounds,
             [&] { return run.DailyUpdate(directRoundTrips); });

    TargetReporter reporter;
    RunBenchmarks(argc, argv, reporter);

    bool measured = PrintTimesTarget(reporter, "long_link_first_install", "first_install_updater",
                                     "first_install_curl_parallel", "first_install_curl_sequential",
                                     kInstallGoal);
    measured =
        PrintTimesTarget(reporter, "long_link_first_install_loss", "first_install_updater_loss",
                         "first_install_curl_parallel_loss", "", kInstallLossGoal) &&
        measured;
    const double delayed = reporter.Seconds("daily_update_updater");
    const double direct = reporter.Seconds("daily_update_updater_no_delay");
    const double delayedRoundTrip = Median(delayedRoundTrips),
                 directRoundTrip = Median(directRoundTrips);
    if (delayed <= 0 || direct <= 0 || delayedRoundTrip <= directRoundTrip) {
        std::printf("target long_link_daily_update: not measured (a run failed) short\n");
        return 1;
    }
    const double roundTrips =
        (delayed - direct) * 1000 / (delayedRoundTrip - directRoundTrip) - kLocatorRoundTrips;
    std::printf("target long_link_daily_update: %.1f round trips (%.2f s over the %.1f ms link, "
                "%.2f s over %.1f ms, best of %d) (goal <= %.0f) %s\n",
                roundTrips, delayed, delayedRoundTrip, direct, directRoundTrip, kDailyRounds,
                kDailyGoalRoundTrips, roundTrips <= kDailyGoalRoundTrips ? "ok" : "short");
    return measured ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (geteuid() != 0) {
        std::printf("skipped: network namespaces and tap devices need root\n");
        return 0;
    }
    for (const char* program : kNeededPrograms)
        if (access(program, X_OK) != 0) {
            std::printf("skipped: %s is not installed (scripts/deps)\n", program);
            return 0;
        }
    // Before any thread exists: the kernel refuses a new mount namespace to a process that
    // shares its file system information with other threads.
    if (const std::string refusal = BindVendorNames(); !refusal.empty()) {
        std::printf("skipped: no private mount namespace: %s\n", refusal.c_str());
        return 0;
    }
    StopOnSignals();
    try {
        EmulatedLink link;
        if (const std::string refusal = link.Build(); !refusal.empty()) {
            std::printf("skipped: no emulated link: %s\n", refusal.c_str());
            return 0;
        }
        return MeasureAndReport(link, argc, argv);
    } catch (const std::exception& error) {
        // Returning (not terminating) stops every server and helper through its destructor.
        std::printf("the benchmark failed: %s\n", error.what());
        return 1;
    }
}
