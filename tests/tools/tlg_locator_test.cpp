// The vendor's locator service, spoken to over plain UDP sockets.
#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/locator_service.h"

namespace {

const char* const kAddress = "127.0.0.4";
const std::string kRequest = std::string("\x02KnsbCyq:RgtbAqvbYnyou8456");

// Sends one datagram to the service and answers what comes back within waitMs ("" if none).
std::string Exchange(int port, const std::string& datagram, int waitMs = 300) {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, kAddress, &to.sin_addr);
    sendto(s, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    std::string answer;
    pollfd p{s, POLLIN, 0};
    if (poll(&p, 1, waitMs) > 0) {
        char buffer[4096];
        ssize_t n = recv(s, buffer, sizeof buffer, 0);
        if (n > 0) answer.assign(buffer, static_cast<size_t>(n));
    }
    close(s);
    return answer;
}

TEST(TlgLocator, AnswersARequestWithTheConfiguredUrl) {
    tlg::test::LocatorService service(kAddress, "http://127.0.0.45/dl/;note");
    EXPECT_EQ(Exchange(service.Port(), kRequest, 2000), "http://127.0.0.45/dl/;note");
    // The longest URL updaters take, with a note after it that they ignore.
    const std::string longest = std::string(1013, 'u') + ";" + std::string(1000, 'n');
    tlg::test::LocatorService generous(kAddress, longest);
    EXPECT_EQ(Exchange(generous.Port(), kRequest, 2000), longest);
}

TEST(TlgLocator, IgnoresOtherDatagramsAndKeepsServing) {
    tlg::test::LocatorService service(kAddress, "http://x/");
    const std::string others[] = {
        "",
        "\x02",
        std::string("\x03KnsbCyq:RgtbAqvbYnyou8456"),
        kRequest + "extra",
        kRequest.substr(0, 25),
        std::string(3000, '\x02'),
    };
    for (const std::string& other : others)
        EXPECT_EQ(Exchange(service.Port(), other, 100), "");
    EXPECT_EQ(Exchange(service.Port(), kRequest, 2000), "http://x/");
}

TEST(TlgLocator, ServesManyClientsAtOnce) {
    tlg::test::LocatorService service(kAddress, "http://many/");
    std::vector<std::thread> clients;
    std::vector<std::string> answers(16);
    for (std::size_t i = 0; i < answers.size(); ++i)
        clients.emplace_back([&, i] { answers[i] = Exchange(service.Port(), kRequest, 2000); });
    for (std::thread& t : clients)
        t.join();
    for (const std::string& answer : answers)
        EXPECT_EQ(answer, "http://many/");
}

// A burst from one socket, requests mixed with other datagrams (a cut one among them), is
// taken in batches: every request and nothing else gets its answer.
TEST(TlgLocator, AnswersEachRequestOfABurstOnce) {
    tlg::test::LocatorService service(kAddress, "http://burst/");
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(service.Port()));
    inet_pton(AF_INET, kAddress, &to.sin_addr);
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const std::string cut(3000, '\x02');
    send(s, cut.data(), cut.size(), 0);
    const std::string others[] = {kRequest + "x", "\x02", kRequest.substr(0, 25)};
    constexpr int kRequests = 60;
    for (int i = 0; i < kRequests; ++i) {
        send(s, kRequest.data(), kRequest.size(), 0);
        const std::string& other = others[i % 3];
        send(s, other.data(), other.size(), 0);
    }
    int answers = 0;
    pollfd p{s, POLLIN, 0};
    while (poll(&p, 1, answers < kRequests ? 2000 : 200) > 0) {
        char buffer[64];
        ASSERT_EQ(recv(s, buffer, sizeof buffer, 0), 13);
        ++answers;
    }
    close(s);
    EXPECT_EQ(answers, kRequests);
}

// With --reuse-port a second service binds the same port and both answer; without it the
// port stays taken (exit status 1).
TEST(TlgLocator, SharesItsPortOnlyWhenAsked) {
    tlg::test::LocatorService first(kAddress, "http://shared/", 0, true);
    tlg::test::LocatorService second(kAddress, "http://shared/", first.Port(), true);
    EXPECT_EQ(second.Port(), first.Port());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Exchange(first.Port(), kRequest, 2000), "http://shared/");

    tlg::test::ChildProcess alone({TLG_LOCATOR_TOOL, "--listen",
                                   std::string(kAddress) + ":" + std::to_string(first.Port()),
                                   "--url", "u"},
                                  "/dev/null");
    int status = -1;
    ASSERT_TRUE(alone.Wait(2000, &status));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(TlgLocator, AddsAStopTokenAfterTheUrl) {
    char folder[] = "/tmp/tlg-locator-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string token = std::string(folder) + "/stop";
    const std::string line =
        "tlg-stop 1 TovoLiteGuard 2030-01-01T00:00:00Z " + std::string(128, 'a');
    std::ofstream(token) << line << "\n";
    tlg::test::ChildProcess service({TLG_LOCATOR_TOOL, "--listen", std::string(kAddress) + ":0",
                                     "--url", "http://127.0.0.1", "--stop-token", token});
    const std::string listening = service.ReadLine(5000);
    ASSERT_EQ(listening.rfind("listening on ", 0), 0u) << listening;
    const int port = std::stoi(listening.substr(listening.rfind(':') + 1));
    EXPECT_EQ(Exchange(port, kRequest, 2000), "http://127.0.0.1;" + line);

    // A file that holds no one-line token, or none at all, is a bad command line.
    for (const std::string& bad : {std::string("a;b\n"), std::string("\n"), std::string("a\rb")}) {
        std::ofstream(token, std::ios::trunc) << bad;
        tlg::test::ChildProcess refused(
            {TLG_LOCATOR_TOOL, "--url", "http://127.0.0.1", "--stop-token", token}, "/dev/null");
        int status = -1;
        ASSERT_TRUE(refused.Wait(2000, &status));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2) << bad;
    }
    std::filesystem::remove_all(folder);
}

TEST(TlgLocator, StopsCleanlyOnSigterm) {
    tlg::test::LocatorService service(kAddress, "http://x/");
    int status = -1;
    ASSERT_TRUE(service.Process().Terminate(2000, &status));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TlgLocator, RejectsABadCommandLine) {
    for (std::vector<std::string> argv : {std::vector<std::string>{TLG_LOCATOR_TOOL},
                                          {TLG_LOCATOR_TOOL, "--url", "u", "--listen", "nohost:1"},
                                          {TLG_LOCATOR_TOOL, "--url", "u", "--listen", "1.2.3.4:x"},
                                          {TLG_LOCATOR_TOOL, "--bogus"},
                                          {TLG_LOCATOR_TOOL, "--url", std::string(1014, 'u')},
                                          {TLG_LOCATOR_TOOL, "--url", std::string(2049, ';')}}) {
        tlg::test::ChildProcess tool(argv, "/dev/null");
        int status = -1;
        ASSERT_TRUE(tool.Wait(2000, &status));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
    }
}

} // namespace
