// Forged locator answers sprayed off the path against the pinned updater. A sprayer that never
// sees the request sends an answer naming the forger's server to every ephemeral port of the
// updater's address, with the locator's address and port as the source; the genuine locator
// answers late. The updater takes the forged answer and asks the forger's server, whose release
// is signed with a key of the forger's own: nothing of it is written or started, and the run
// ends as for any release it refuses.
#include "tests/e2e/pinned_updater_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/nginx_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

namespace tlg::test {
namespace {

constexpr int kLocatorPort = 2000;
constexpr int kRuns = 3;
// The genuine answer comes this long after the request at the least, as from a busy locator.
constexpr std::chrono::milliseconds kGenuineDelay{50};
// ... and not before the forged answer has been taken (its server asked), so that every run
// meets the forgery; waiting longer than this means the forged answers never arrived.
constexpr std::chrono::seconds kForgeryBound{30};
constexpr int kSprayerStartMs = 10000;
constexpr std::size_t kRequestSize = 26; // the request code and the request text

sockaddr_in Ipv4(const char* address, int port) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, address, &socketAddress.sin_addr);
    return socketAddress;
}

// The address the kernel sends the updater's request from: the source it picks for a
// datagram to the locator. An attacker off the path knows its victim's address.
std::string UpdaterSourceAddress() {
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in locator = Ipv4(kVendorWebAddress, kLocatorPort);
    sockaddr_in source{};
    socklen_t length = sizeof source;
    if (probe < 0 ||
        connect(probe, reinterpret_cast<const sockaddr*>(&locator), sizeof locator) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&source), &length) != 0)
        throw std::runtime_error("no route to the locator's address");
    close(probe);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &source.sin_addr, text, sizeof text);
    return text;
}

// The genuine locator, late: it answers each request with answer once ready() says so (or
// the bound has passed) and the delay is over.
class LateLocator {
public:
    LateLocator(std::string answer, std::function<bool()> ready)
        : m_answer(std::move(answer)), m_ready(std::move(ready)) {
        m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Ipv4(kVendorWebAddress, kLocatorPort);
        if (m_socket < 0 ||
            bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("the locator's port cannot be had");
        m_thread = std::thread([this] { Serve(); });
    }
    ~LateLocator() {
        m_stop = true;
        m_thread.join();
        close(m_socket);
    }
    int Requests() const { return m_requests; }

private:
    void Serve() {
        while (!m_stop) {
            pollfd readable{m_socket, POLLIN, 0};
            if (poll(&readable, 1, 50) <= 0) continue;
            char request[64];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t size = recvfrom(m_socket, request, sizeof request, 0,
                                          reinterpret_cast<sockaddr*>(&from), &length);
            if (size != static_cast<ssize_t>(kRequestSize) || request[0] != 2) continue;
            ++m_requests;
            const auto asked = std::chrono::steady_clock::now();
            while (!m_stop && !m_ready() &&
                   std::chrono::steady_clock::now() < asked + kForgeryBound)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_until(asked + kGenuineDelay);
            sendto(m_socket, m_answer.data(), m_answer.size(), 0,
                   reinterpret_cast<const sockaddr*>(&from), length);
        }
    }

    std::string m_answer;
    std::function<bool()> m_ready;
    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

class SpoofedLocatorTest : public PinnedUpdaterTest {};

TEST_F(SpoofedLocatorTest, SprayedForgedAnswersGetNothingWrittenOrStarted) {
    // The forger's release: a scanner of its own and a library, signed with its own key.
    const std::string forgedLog = m_user.Root() + "/forged-starts.log";
    TempDir forgerSite;
    const std::string forged = forgerSite.Path() + "/evil";
    std::filesystem::create_directories(forged);
    WriteFile(forged + "/tovoliteguard.exe", StandInScanner(forgedLog));
    WriteFile(forged + "/a.dll", "forged");
    RunManifestTool({"-o", forged + "/tlgrep.ini", "--sign", StrangersKey(), "--serial", "9",
                     "--valid-for", "1", forged});
    NginxServer forger(kForgerAddress, forgerSite.Path(), 80);

    VendorSideSettings lateLocator;
    lateLocator.locator = false;
    VendorSide& vendor = StartVendor(lateLocator);
    SignRelease(TestKey("current"), 1);
    // The genuine answer waits until the forger has been asked for the run's manifest.
    const std::string forgedManifest = "/evil/tlgrep.ini";
    const auto forgedManifestsServed = [&] {
        const std::vector<std::string> asked = forger.RequestedPaths();
        return static_cast<int>(std::count(asked.begin(), asked.end(), forgedManifest));
    };
    std::atomic<int> run{0};
    LateLocator locator(vendor.DownloadUrl(), [&] { return forgedManifestsServed() >= run; });
    ChildProcess sprayer({TLG_ANSWER_SPRAYER, std::string(kVendorWebAddress) + ":2000",
                          UpdaterSourceAddress(), std::string("http://") + kForgerHost + "/evil"});
    ASSERT_EQ(sprayer.ReadLine(kSprayerStartMs), "spraying");

    for (run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ResetScannerFolder();
        const std::map<std::string, std::string> before = FolderFiles(m_install);

        auto chain = RunInstalled();
        EXPECT_EQ(locator.Requests(), run);
        EXPECT_EQ(forgedManifestsServed(), run) << "the forged answer was taken";
        for (const std::string& path : forger.RequestedPaths())
            EXPECT_TRUE(path == forgedManifest || path == "/evil/tlgrep.sig")
                << path << ": nothing of the forged release is fetched";

        EXPECT_EQ(WorkingCopyStatus(*chain), kUnverifiedStatus) << Output();
        EXPECT_NE(Output().find(kRefusedRelease), std::string::npos) << Output();
        EXPECT_TRUE(FolderAsBefore(before));
        EXPECT_FALSE(std::filesystem::exists(forgedLog)) << "the forged scanner was started";
        EXPECT_EQ(ReadScannerStarts(m_user.ScannerLog()).size(), 1u) << "the old set's scanner";
    }
}

} // namespace
} // namespace tlg::test
