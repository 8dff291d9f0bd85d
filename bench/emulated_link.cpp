#include "bench/emulated_link.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <arpa/inet.h>

#include "tests/support/vendor_side.h"

namespace tlg::bench {
namespace {

constexpr const char* kVendorTap = "vendor0";
constexpr const char* kClientTap = "client0";
constexpr const char* kVendorMac = "02:00:00:00:00:0a";
constexpr const char* kClientMac = "02:00:00:00:00:0c";
// The client's own address; the vendor's are the private network's (vendor_side.h).
constexpr const char* kClientAddress = "127.0.0.50";
constexpr const char* kSwitchProgram = "/usr/bin/vde_switch";
constexpr const char* kFilterProgram = "/usr/bin/wirefilter";
constexpr const char* kIpProgram = "/usr/sbin/ip";
constexpr int kHelperStartMs = 5000;
constexpr int kToolWaitMs = 5000;
constexpr int kConnectWaitMs = 2000;
constexpr int kPassageWaitMs = 10000;

std::string Reason(const std::string& step) {
    return step + ": " + std::strerror(errno);
}

bool WriteProcFile(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// Runs ip with these arguments in the calling thread's namespace; "" or what failed.
std::string RunIp(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {kIpProgram};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    test::ChildProcess ip(argv);
    int status = -1;
    if (ip.Wait(kToolWaitMs, &status) && status == 0) return "";
    std::string command = "ip";
    for (const std::string& a : arguments)
        command += " " + a;
    return "\"" + command + "\" failed";
}

// Polls until ready() holds or the bound passes (helpers tell nothing when they are up).
template <typename Ready> bool WaitUntil(Ready ready, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Gives a tap its address and the routes to the far side's addresses, which leave through the
// tap, with the far side's hardware address fixed (no ARP over the slow link). The loopback
// interface keeps only 127.0.0.1, so the rest of 127/8 is no longer local; route_localnet lets
// loopback addresses cross a real interface.
std::string ConfigureSide(const char* tap, const char* mac, const std::vector<std::string>& own,
                          const std::vector<std::string>& far, const char* farMac) {
    const std::string conf = std::string("/proc/sys/net/ipv4/conf/");
    if (!WriteProcFile(conf + "all/route_localnet", "1") ||
        !WriteProcFile(conf + tap + "/route_localnet", "1"))
        return Reason("cannot let loopback addresses onto the tap");
    // Router solicitations and address probes of IPv6 would only add traffic to the link.
    WriteProcFile(std::string("/proc/sys/net/ipv6/conf/") + tap + "/disable_ipv6", "1");
    std::vector<std::vector<std::string>> steps = {
        {"link", "set", "lo", "up"},
        {"addr", "del", "127.0.0.1/8", "dev", "lo"},
        {"addr", "add", "127.0.0.1/32", "dev", "lo"},
        {"link", "set", tap, "address", mac, "up"},
    };
    for (const std::string& address : own)
        steps.push_back({"addr", "add", address + "/32", "dev", tap});
    for (const std::string& address : far) {
        steps.push_back({"route", "add", address + "/32", "dev", tap, "src", own.front()});
        steps.push_back({"neigh", "replace", address, "lladdr", farMac, "dev", tap});
    }
    for (const auto& step : steps)
        if (std::string error = RunIp(step); !error.empty()) return error;
    return "";
}

double MillisecondsSince(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
        .count();
}

// The time one TCP connect to address:port takes; -1 when it failed or took over the bound.
double ConnectMs(const std::string& address, int port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    const auto begin = std::chrono::steady_clock::now();
    double ms = -1;
    if (connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        ms = MillisecondsSince(begin);
    } else if (errno == EINPROGRESS) {
        pollfd p{s, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        if (poll(&p, 1, kConnectWaitMs) == 1 &&
            getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            ms = MillisecondsSince(begin);
    }
    close(s);
    return ms;
}

} // namespace

std::string EmulatedLink::StartHub(const char* tap, const std::string& socketFolder,
                                   std::unique_ptr<test::ChildProcess>& hub) {
    hub = std::make_unique<test::ChildProcess>(
        std::vector<std::string>{kSwitchProgram, "--hub", "--tap", tap, "--sock", socketFolder},
        m_sockets / (std::string(tap) + ".log"));
    if (!WaitUntil([&] { return if_nametoindex(tap) != 0; }, kHelperStartMs))
        return std::string("vde_switch made no tap device ") + tap;
    if (!WaitUntil([&] { return std::filesystem::exists(socketFolder + "/ctl"); }, kHelperStartMs))
        return "vde_switch opened no socket in " + socketFolder;
    return "";
}

std::string EmulatedLink::Build() {
    // vde_switch and wirefilter read commands from their standard input and end when it ends:
    // it becomes a pipe that stays open as long as this process holds its other end.
    int console[2];
    if (pipe(console) != 0) return Reason("cannot make a pipe");
    fcntl(console[1], F_SETFD, FD_CLOEXEC);
    if (dup2(console[0], STDIN_FILENO) < 0) return Reason("cannot replace the standard input");
    close(console[0]);
    m_consoleInput = console[1];

    if (unshare(CLONE_NEWNET) != 0) return Reason("a network namespace is refused (unshare)");
    m_vendorNamespace = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (std::string error = StartHub(kVendorTap, m_sockets / "vendor", m_vendorHub); !error.empty())
        return error;
    if (std::string error = ConfigureSide(kVendorTap, kVendorMac,
                                          {test::kVendorWebAddress, test::kRuntimeHostAddress},
                                          {kClientAddress}, kClientMac);
        !error.empty())
        return error;

    if (unshare(CLONE_NEWNET) != 0) return Reason("a network namespace is refused (unshare)");
    m_clientNamespace = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (std::string error = StartHub(kClientTap, m_sockets / "client", m_clientHub); !error.empty())
        return error;
    if (std::string error =
            ConfigureSide(kClientTap, kClientMac, {kClientAddress},
                          {test::kVendorWebAddress, test::kRuntimeHostAddress}, kVendorMac);
        !error.empty())
        return error;
    if (m_vendorNamespace < 0 || m_clientNamespace < 0) return Reason("cannot keep a namespace");
    return Filter(0, 0) ? "" : "wirefilter did not start";
}

EmulatedLink::~EmulatedLink() {
    m_filter.reset();
    m_clientHub.reset();
    m_vendorHub.reset();
    for (const int fd : {m_vendorNamespace, m_clientNamespace, m_consoleInput})
        if (fd >= 0) close(fd);
}

void EmulatedLink::EnterVendorSide() {
    setns(m_vendorNamespace, CLONE_NEWNET);
}

void EmulatedLink::EnterClientSide() {
    setns(m_clientNamespace, CLONE_NEWNET);
}

bool EmulatedLink::Filter(int oneWayDelayMs, double lossPercent) {
    m_filter.reset();
    char loss[32];
    std::snprintf(loss, sizeof loss, "%g", lossPercent);
    const std::string plugs = m_sockets / "vendor" + ":" + m_sockets / "client";
    m_filter = std::make_unique<test::ChildProcess>(
        std::vector<std::string>{kFilterProgram, "--vde-plug", plugs, "--delay",
                                 std::to_string(oneWayDelayMs), "--loss", loss},
        m_sockets / "wirefilter.log");
    // wirefilter says nothing once it is plugged in: the hubs count its ports.
    return m_filter->Pid() > 0;
}

bool EmulatedLink::WaitForPassage(int port) const {
    return WaitUntil([&] { return ConnectMs(test::kVendorWebAddress, port) >= 0; }, kPassageWaitMs);
}

double EmulatedLink::ConnectRoundTripMs(int port, int samples) const {
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        const double ms = ConnectMs(test::kVendorWebAddress, port);
        if (ms < 0) return -1;
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace tlg::bench
