// The vendor side that tests of the shipped updater run against: the built-in names resolve
// inside the private network, the locator answers on the web host's port 2000, nginx serves
// the release with the manifest maker's tlgrep.ini, the run-time host serves its installer,
// and where the kernel refuses namespaces the tests say so and are skipped.
#include "tests/e2e/vendor_network.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vendor_side.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <iterator>
#include <netdb.h>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace tlg::test {
namespace {

// The IPv4 address a name resolves to through the system's resolver, "" when none.
std::string Resolve(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return "";
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text,
              sizeof text);
    freeaddrinfo(found);
    return text;
}

sockaddr_in Endpoint(const std::string& host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, Resolve(host).c_str(), &address.sin_addr);
    return address;
}

// The locator's answer to the updater's request datagram, "" when none comes in time.
std::string AskLocator(const std::string& host, int waitMs = 2000) {
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = Endpoint(host, 2000);
    const std::string request = std::string(1, '\2') + "KnsbCyq:RgtbAqvbYnyou8456";
    sendto(s, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    pollfd p{s, POLLIN, 0};
    char answer[2048];
    ssize_t n = poll(&p, 1, waitMs) == 1 ? recv(s, answer, sizeof answer, 0) : -1;
    close(s);
    return n > 0 ? std::string(answer, static_cast<std::size_t>(n)) : "";
}

// A whole HTTP/1.0 response (head and body) from host's port 80; "" when nothing connects.
std::string HttpGet(const std::string& host, const std::string& path) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = Endpoint(host, 80);
    if (connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        close(s);
        return "";
    }
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\n\r\n";
    send(s, request.data(), request.size(), MSG_NOSIGNAL);
    std::string response;
    char chunk[65536];
    for (ssize_t n; (n = recv(s, chunk, sizeof chunk, 0)) > 0;)
        response.append(chunk, static_cast<std::size_t>(n));
    close(s);
    return response;
}

std::string Body(const std::string& response) {
    const std::size_t end = response.find("\r\n\r\n");
    return end == std::string::npos ? "" : response.substr(end + 4);
}

class VendorSideTest : public VendorNetworkTest {
protected:
    VendorSideSettings Release() const {
        VendorSideSettings settings;
        settings.release = m_release.Path();
        return settings;
    }

    TempDir m_release;
};

TEST_F(VendorSideTest, BuiltInNamesResolveToTheirLoopbackAddresses) {
    EXPECT_EQ(Resolve(kVendorWebHost), kVendorWebAddress);
    EXPECT_EQ(Resolve(kRuntimeHost), kRuntimeHostAddress);
    EXPECT_EQ(Resolve("localhost"), "127.0.0.1");
}

TEST_F(VendorSideTest, LocatorAndWebServerHandOutTheReleaseWithItsManifest) {
    m_release.WriteFile("a.dll", "abc");
    m_release.WriteFile("lang/en.txt", "English\r\n");
    VendorSideSettings settings = Release();
    settings.downloadPath = "/releases/current/";
    VendorSide vendor(settings);

    EXPECT_EQ(vendor.DownloadUrl(), std::string("http://") + kVendorWebHost + "/releases/current/");
    EXPECT_EQ(AskLocator(kVendorWebHost), vendor.DownloadUrl());
    const std::string manifest = HttpGet(kVendorWebHost, "/releases/current/tlgrep.ini");
    EXPECT_NE(manifest.find("200 OK"), std::string::npos) << manifest;
    // tlg-manifest's lines: name;size;checksum, sorted, "\\" between folders.
    EXPECT_EQ(Body(manifest).rfind("a.dll;3;310705\r\nlang\\en.txt;9;", 0), 0u) << manifest;
    // A manifest name as the updater requests it: "\\" between folders, sent as "%5C".
    EXPECT_EQ(Body(HttpGet(kVendorWebHost, "/releases/current/lang%5Cen.txt")), "English\r\n");
    // Nothing else is served: not the fallback location, not a run-time installer.
    EXPECT_NE(HttpGet(kVendorWebHost, kFallbackPath + std::string("tlgrep.ini")).find("404"),
              std::string::npos);
    EXPECT_NE(HttpGet(kRuntimeHost, "/download/windows/vcredist_x86.exe").find("404"),
              std::string::npos);
}

TEST_F(VendorSideTest, RuntimeHostServesTheInstallerGiven) {
    TempDir files;
    const std::string installer = files.WriteFile("vcredist_x86.exe", std::string(5000, 'x'));
    VendorSideSettings settings = Release();
    settings.runtimeInstaller = installer;
    VendorSide vendor(settings);
    EXPECT_EQ(Body(HttpGet(kRuntimeHost, "/download/windows/vcredist_x86.exe")),
              std::string(5000, 'x'));
}

TEST_F(VendorSideTest, WithoutLocatorNothingAnswersAndTheFallbackPathServes) {
    m_release.WriteFile("a.dll", "abc");
    VendorSideSettings settings = Release();
    settings.locator = false;
    VendorSide vendor(settings);
    EXPECT_EQ(AskLocator(kVendorWebHost, 300), "");
    EXPECT_EQ(Body(HttpGet(kVendorWebHost, kFallbackPath + std::string("a.dll"))), "abc");
}

TEST_F(VendorSideTest, WebServerStopsAndStartsAgain) {
    m_release.WriteFile("a.dll", "abc");
    VendorSide vendor(Release());
    vendor.StopWebServer();
    EXPECT_EQ(HttpGet(kVendorWebHost, kFallbackPath + std::string("a.dll")), "");
    vendor.StartWebServer();
    EXPECT_EQ(Body(HttpGet(kVendorWebHost, kFallbackPath + std::string("a.dll"))), "abc");
}

TEST_F(VendorSideTest, PacedTransfersTakeTheirTime) {
    m_release.WriteFile("big.dat", std::string(30000, 'b'));
    VendorSideSettings settings = Release();
    settings.limitRate = 20000;
    VendorSide vendor(settings);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Body(HttpGet(kVendorWebHost, kFallbackPath + std::string("big.dat"))).size(), 30000u);
    // 30,000 bytes at 20,000 a second: well over half a second however the pauses fall.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

// Where the kernel refuses user namespaces (here: a namespace that may hold no further ones),
// the test program says why in one line and skips, never passes.
TEST_F(VendorSideTest, RefusedNamespacesSkipWithTheReason) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    TempDir scratch;
    const std::string log = scratch / "nested.log";
    ChildProcess nested({"/usr/bin/unshare", "--user", "--map-root-user", "/bin/sh", "-c",
                         "echo 0 >/proc/sys/user/max_user_namespaces && exec \"$0\" "
                         "--gtest_filter=VendorSideTest.BuiltInNamesResolveToTheirLoopbackAddresses"
                         " 1>&2",
                         self},
                        log);
    int status = -1;
    ASSERT_TRUE(nested.Wait(10000, &status));
    const std::string output = tlg::test::ReadFile(log);
    // Shown on failure with GoogleTest's skip marker disguised: ctest would take this test's
    // own output for a skip.
    const std::string shown = std::regex_replace(output, std::regex("SKIPPED"), "skipped");
    EXPECT_EQ(status, 0) << shown;
    EXPECT_NE(output.find("no private network, tests of the shipped updater are skipped: private "
                          "user and network namespaces are refused here (unshare): "),
              std::string::npos)
        << shown;
    EXPECT_NE(output.find("[  SKIPPED ] 1 test"), std::string::npos) << shown;
}

} // namespace
} // namespace tlg::test
