// Many clients against a download server in trouble, all starting in the same second: the load
// the update run's pacing puts on the server, against the pacing it had before (every failed try
// of a file retried after 1 ms, eight tries in about 10 ms, a server's Retry-After ignored),
// measured in the same run:
// - the storm: the server fails the release's files (503, no Retry-After) for half a minute and
//   then serves them; the peak of requests it receives in any one second, paced against the
//   old pacing (and, for the record, the same storm with a Retry-After the runs wait out);
// - the long outage: the server fails every request for an hour, its 503s saying when to come
//   back; every client's timer starts an unattended run every five minutes. The requests per
//   client in the failed hour: the first run asks, keeps the server's pause, and the runs after
//   it ask nothing until the pause is over. The old pacing, which ignored Retry-After, is
//   measured with the same server giving none.
// Every client is a process of its own (this program started with --client) that runs the real
// update run, with its own registry, installation folder and log. Time is scaled down through
// TLG_RETRY_PAUSE_MS, which scales the run's first pause, its longest and its bound from the
// built-in 2 s: the benchmark's server and timers use the same scale. TLG_RETRY_PAUSE_MS=0 is the
// old pacing: no pause but the 1 ms each try ends with, and a run bound of 0 (no Retry-After
// given, so none is waited for or kept).
#include "settings/install_folder.h"
#include "update/checksum.h"
#include "update/locator.h"
#include "update/update_run.h"

#include "outage_http_server.h"
#include "target_line.h"
#include "tests/support/finished_run.h"
#include "tests/support/locator_service.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_addresses.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using bench::SteadyClock;

namespace {

constexpr const char* kWebAddress = tlg::test::kBenchStormWebAddress;
constexpr const char* kLocatorAddress = tlg::test::kBenchStormLocatorAddress;
constexpr const char* kReleasePath = "/release";
constexpr const char* kManifestName = "tlgrep.ini";
constexpr int kClients = 32;
constexpr int kReleaseFiles = 3;
// The built-in first pause, against which TLG_RETRY_PAUSE_MS scales the run's clock.
constexpr int kBuiltinFirstPauseMs = 2000;
// The storm: a tenth of real time, so that the one second the peak is counted in is 100 ms.
constexpr int kStormPauseMs = 200;
constexpr std::chrono::seconds kStormOutage = 30s;
// The long outage: a five-hundredth of real time, an hour in 7.2 s.
constexpr int kHourPauseMs = 4;
constexpr std::chrono::seconds kHour = 3600s;
constexpr int kTimerRunsPerHour = 12;
// Unattended runs go on this long after the outage (scaled), so that the pause kept from the
// server's last answer is over and every client gets the release.
constexpr std::chrono::seconds kAfterOutage = 1500s;
// The bounds of every wait for the clients (real time).
constexpr auto kClientsReady = 20s;
constexpr auto kRunsEnd = 60s;

// Real time for a span of the scaled clock that TLG_RETRY_PAUSE_MS=pauseMs gives.
SteadyClock::duration Scaled(std::chrono::seconds span, int pauseMs) {
    return std::chrono::duration_cast<SteadyClock::duration>(span * pauseMs) / kBuiltinFirstPauseMs;
}

struct Release {
    std::map<std::string, std::string> files; // URL path to body, the manifest among them
    std::vector<std::string> names;
};

Release SmallRelease() {
    Release release;
    std::string manifest;
    for (int file = 0; file < kReleaseFiles; ++file) {
        std::string name = "f";
        name.append(std::to_string(file)).append(".dat");
        std::string bytes(2000 + 500 * file, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 31 + file * 7) & 0xFF);
        manifest.append(name).append(";").append(std::to_string(bytes.size())).append(";");
        manifest.append(std::to_string(ComputeChecksum(bytes.data(), bytes.size()))).append("\r\n");
        release.files[std::string(kReleasePath).append("/").append(name)] = bytes;
        release.names.push_back(name);
    }
    release.files[std::string(kReleasePath).append("/").append(kManifestName)] = manifest;
    return release;
}

// A client's own user: its registry, its data and log, its installation folder.
struct ClientHome {
    fs::path folder;
    fs::path Install() const { return folder / "install"; }
};

std::vector<ClientHome> MakeHomes(const fs::path& base, const char* phase) {
    std::vector<ClientHome> homes;
    for (int client = 0; client < kClients; ++client) {
        ClientHome home{base / phase / ("client" + std::to_string(client))};
        fs::create_directories(home.Install());
        homes.push_back(home);
    }
    return homes;
}

bool HasRelease(const ClientHome& home, const Release& release) {
    return std::all_of(release.names.begin(), release.names.end(),
                       [&](const std::string& name) { return fs::exists(home.Install() / name); });
}

// The environment of a client's run: the caller's, but for the user's folders and the pacing.
std::vector<std::string> ClientEnvironment(const ClientHome& home, int pauseMs) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("XDG_", 0) != 0 && text.rfind("TLG_RETRY_PAUSE_MS=", 0) != 0)
            env.push_back(text);
    }
    env.push_back("XDG_CONFIG_HOME=" + (home.folder / "config").string());
    env.push_back("XDG_DATA_HOME=" + (home.folder / "data").string());
    env.push_back("XDG_STATE_HOME=" + (home.folder / "state").string());
    env.push_back("TLG_RETRY_PAUSE_MS=" + std::to_string(pauseMs));
    return env;
}

// Waits for every process, bounded: past the deadline the ones left are killed. True when all
// ended by themselves.
bool WaitForAll(const std::vector<pid_t>& pids, SteadyClock::time_point deadline) {
    bool all = true;
    for (const pid_t pid : pids) {
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (SteadyClock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                all = false;
                break;
            }
            std::this_thread::sleep_for(2ms);
        }
    }
    return all;
}

// Starts one unattended run for every client, all held until each has started and then let go
// together (each says it is ready on one pipe and waits for the other to close); letGo runs
// just before. False when they could not all be started.
bool StartRunsTogether(
    const std::vector<ClientHome>& homes, int pauseMs, int locatorPort, std::vector<pid_t>& pids,
    const std::function<void()>& letGo = [] {}) {
    int go[2], ready[2];
    if (::pipe2(go, O_CLOEXEC) != 0) return false;
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        ::close(go[0]);
        ::close(go[1]);
        return false;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string port = std::to_string(locatorPort);
    for (const ClientHome& home : homes) {
        std::vector<std::string> args{self, "--client", kLocatorAddress, port};
        std::vector<std::string> env = ClientEnvironment(home, pauseMs);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, home.Install().c_str());
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, go[0], 3);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 4);
        pid_t pid = 0;
        if (posix_spawn(&pid, self.c_str(), &actions, nullptr, tlg::test::ExecPointers(args).data(),
                        tlg::test::ExecPointers(env).data()) == 0)
            pids.push_back(pid);
        posix_spawn_file_actions_destroy(&actions);
    }
    ::close(go[0]);
    ::close(ready[1]);
    std::size_t readyCount = 0;
    const SteadyClock::time_point deadline = SteadyClock::now() + kClientsReady;
    while (readyCount < pids.size() && SteadyClock::now() < deadline) {
        pollfd wait{ready[0], POLLIN, 0};
        if (::poll(&wait, 1, 100) <= 0) continue;
        char bytes[64];
        const ssize_t n = ::read(ready[0], bytes, sizeof bytes);
        if (n <= 0) break;
        readyCount += static_cast<std::size_t>(n);
    }
    ::close(ready[0]);
    letGo();
    ::close(go[1]);
    return readyCount == homes.size();
}

// The most requests that arrived within any span of the given length.
std::size_t PeakCount(std::vector<SteadyClock::time_point> times, SteadyClock::duration span) {
    std::sort(times.begin(), times.end());
    std::size_t peak = 0, first = 0;
    for (std::size_t last = 0; last < times.size(); ++last) {
        while (times[last] - times[first] >= span)
            ++first;
        peak = std::max(peak, last - first + 1);
    }
    return peak;
}

struct StormFigures {
    std::size_t peak = 0;       // requests in the busiest second
    std::size_t failedPeak = 0; // of them answered 503
    std::size_t requests = 0;
    double spanSeconds = 0; // from the first request to the last, scaled
    int updated = 0;        // clients that got the release
    bool ran = false;
};

// Every client runs once, all starting together when the outage starts.
StormFigures RunStorm(const fs::path& base, const Release& release, int pauseMs, bool retryAfter,
                      const char* phase) {
    StormFigures figures;
    bench::OutageHttpServer server(kWebAddress, release.files, kManifestName,
                                   {Scaled(kStormOutage, kStormPauseMs), false, retryAfter});
    tlg::test::LocatorService locator(kLocatorAddress,
                                      "http://" + server.HostPort() + kReleasePath + ";");
    const std::vector<ClientHome> homes = MakeHomes(base, phase);
    std::vector<pid_t> pids;
    const bool started =
        StartRunsTogether(homes, pauseMs, locator.Port(), pids, [&] { server.Start(); });
    figures.ran = WaitForAll(pids, SteadyClock::now() + kRunsEnd) && started;
    std::vector<SteadyClock::time_point> all, failed;
    for (const bench::ServedRequest& request : server.Requests()) {
        all.push_back(request.when);
        if (request.iStatus == 503) failed.push_back(request.when);
    }
    const SteadyClock::duration second = Scaled(1s, kStormPauseMs);
    figures.peak = PeakCount(all, second);
    figures.failedPeak = PeakCount(failed, second);
    figures.requests = all.size();
    if (!all.empty())
        figures.spanSeconds =
            std::chrono::duration<double>(*std::max_element(all.begin(), all.end()) -
                                          *std::min_element(all.begin(), all.end())) /
            std::chrono::duration<double>(second);
    figures.updated = static_cast<int>(std::count_if(
        homes.begin(), homes.end(), [&](const ClientHome& h) { return HasRelease(h, release); }));
    return figures;
}

struct OutageFigures {
    double requestsPerClient = 0; // in the failed hour
    int updated = 0;
    bool ran = false;
};

// Every client's timer starts an unattended run every five minutes, through the failed hour and
// a while after it.
OutageFigures RunLongOutage(const fs::path& base, const Release& release, int pauseMs,
                            bool retryAfter, const char* phase) {
    OutageFigures figures;
    const SteadyClock::duration hour = Scaled(kHour, kHourPauseMs);
    bench::OutageHttpServer server(kWebAddress, release.files, kManifestName,
                                   {hour, true, retryAfter});
    tlg::test::LocatorService locator(kLocatorAddress,
                                      "http://" + server.HostPort() + kReleasePath + ";");
    const std::vector<ClientHome> homes = MakeHomes(base, phase);
    const SteadyClock::duration period = hour / kTimerRunsPerHour;
    const SteadyClock::duration total = hour + Scaled(kAfterOutage, kHourPauseMs);
    server.Start();
    const SteadyClock::time_point start = SteadyClock::now();
    figures.ran = true;
    for (SteadyClock::time_point tick = start; tick < start + total; tick += period) {
        std::this_thread::sleep_until(tick);
        std::vector<pid_t> pids;
        const bool started = StartRunsTogether(homes, pauseMs, locator.Port(), pids);
        figures.ran = WaitForAll(pids, SteadyClock::now() + kRunsEnd) && started && figures.ran;
    }
    const SteadyClock::time_point end = server.OutageEnd();
    const std::vector<bench::ServedRequest> requests = server.Requests();
    const auto inOutage =
        std::count_if(requests.begin(), requests.end(),
                      [&](const bench::ServedRequest& r) { return r.when < end; });
    figures.requestsPerClient = static_cast<double>(inOutage) / kClients;
    figures.updated = static_cast<int>(std::count_if(
        homes.begin(), homes.end(), [&](const ClientHome& h) { return HasRelease(h, release); }));
    return figures;
}

// One client's run: its registry says the run-time libraries are installed; it says it is ready
// on descriptor 4, waits until descriptor 3 closes, and runs the update unattended.
int RunClient(const char* locatorHost, const char* locatorPort) {
    WriteRegistryString(HKEY_CURRENT_USER, "Software\\TovoNet\\TovoLiteGuard", "VCREDIST", "si");
    const char one = 1;
    if (::write(4, &one, 1) != 1) return 2;
    ::close(4);
    char byte = 0;
    while (::read(3, &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(3);
    SetLocatorSettings({locatorHost, std::atoi(locatorPort), 5000});
    RunUpdate(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--client") == 0) return RunClient(argv[2], argv[3]);

    tlg::test::TempDir root;
    const fs::path base(root.Path());
    const Release release = SmallRelease();

    const StormFigures oldStorm = RunStorm(base, release, 0, false, "storm-old");
    const StormFigures storm = RunStorm(base, release, kStormPauseMs, false, "storm-paced");
    std::printf("storm, %d clients, the files failing for %lld s: old pacing %zu requests within "
                "%.2f s (peak %zu a second, %zu of them failed), %d clients updated; paced %zu "
                "requests within %.1f s (peak %zu a second, %zu of them failed), %d clients "
                "updated\n",
                kClients, static_cast<long long>(kStormOutage.count()), oldStorm.requests,
                oldStorm.spanSeconds, oldStorm.peak, oldStorm.failedPeak, oldStorm.updated,
                storm.requests, storm.spanSeconds, storm.peak, storm.failedPeak, storm.updated);
    const double ratio = oldStorm.peak > 0
                             ? static_cast<double>(storm.peak) / static_cast<double>(oldStorm.peak)
                             : 0;
    if (!oldStorm.ran || !storm.ran)
        PrintTarget("retry_storm_peak_rate", "failed (a client did not run or end)", "<= 0.20x",
                    false);
    else
        PrintTarget("retry_storm_peak_rate",
                    Formatted("%.2fx the old pacing (%zu vs %zu requests in a second, %d clients)",
                              ratio, storm.peak, oldStorm.peak, kClients),
                    "<= 0.20x", storm.peak > 0 && ratio <= 0.2);

    // The same storm with the server's 503s naming when it is well again, a pause the runs wait
    // out: the clients come back together then (the old pacing ignored the header).
    const StormFigures told = RunStorm(base, release, kStormPauseMs, true, "storm-told");
    std::printf("storm with a Retry-After the runs wait out: %zu requests within %.1f s (peak %zu "
                "a second, %zu of them failed), %d clients updated\n",
                told.requests, told.spanSeconds, told.peak, told.failedPeak, told.updated);

    const OutageFigures oldOutage = RunLongOutage(base, release, 0, false, "hour-old");
    const OutageFigures outage = RunLongOutage(base, release, kHourPauseMs, true, "hour-paced");
    std::printf("long outage, %d clients, %d unattended runs each an hour: old pacing %.2f "
                "requests a client in the failed hour, %d clients updated after it; paced %.2f, "
                "%d clients updated after it\n",
                kClients, kTimerRunsPerHour, oldOutage.requestsPerClient, oldOutage.updated,
                outage.requestsPerClient, outage.updated);
    if (!oldOutage.ran || !outage.ran)
        PrintTarget("retry_storm_requests_per_client", "failed (a client did not run or end)",
                    "<= 1.00", false);
    else
        PrintTarget("retry_storm_requests_per_client",
                    Formatted("%.2f a client in a failed hour (old pacing %.2f, %d clients)",
                              outage.requestsPerClient, oldOutage.requestsPerClient, kClients),
                    "<= 1.00", outage.requestsPerClient <= 1.0 && outage.updated == kClients);
    return oldStorm.ran && storm.ran && told.ran && oldOutage.ran && outage.ran ? 0 : 1;
}
