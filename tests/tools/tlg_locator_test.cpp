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
#include "tests/support/temp_dir.h"
#include "tests/support/test_addresses.h"

namespace {

const char* const kAddress = tlg::test::kLocatorToolTestAddress;
// The request is 26 bytes, 0x02 and 25 characters, and has to match exactly to be answered. The
// tests below cut it, lengthen it and change its first byte.
const std::string kRequest = std::string("\x02KnsbCyq:RgtbAqvbYnyou8456");

// Sends one datagram to the service and answers what comes back within waitMs ("" if none).
std::string Exchange(int port, const std::string& datagram, int waitMs = 300) {
    // Each call has a socket of its own, so a late answer to an earlier call cannot be taken for
    // this one's.
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, kAddress, &to.sin_addr);
    sendto(s, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    std::string answer;
    pollfd p{s, POLLIN, 0};
    // A test that expects an answer passes a long wait, which ends as soon as the answer is there;
    // one that expects silence always waits its full time and so passes a short one.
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
    const std::string longest = "http://" + std::string(1006, 'u') + ";" + std::string(1000, 'n');
    tlg::test::LocatorService generous(kAddress, longest);
    EXPECT_EQ(Exchange(generous.Port(), kRequest, 2000), longest);
    // Updaters reach https download locations too.
    tlg::test::LocatorService secure(kAddress, "https://127.0.0.45/dl/");
    EXPECT_EQ(Exchange(secure.Port(), kRequest, 2000), "https://127.0.0.45/dl/");
}

TEST(TlgLocator, IgnoresOtherDatagramsAndKeepsServing) {
    tlg::test::LocatorService service(kAddress, "http://x/");
    // Near misses: nothing at all, the first byte alone, a wrong first byte, a request with more
    // after it, one short by its last byte (25 of 26), and a datagram far longer than a request.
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
    // The same service still answers after them, so none of them stopped it.
    EXPECT_EQ(Exchange(service.Port(), kRequest, 2000), "http://x/");
}

TEST(TlgLocator, ServesManyClientsAtOnce) {
    tlg::test::LocatorService service(kAddress, "http://many/");
    std::vector<std::thread> clients;
    // The answers get their full size before the threads start. Each thread writes its own
    // element, so they need no lock, and the elements are read after the joins.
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
    // Connecting the socket lets send go without an address and keeps datagrams from other senders
    // out of the count.
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const std::string cut(3000, '\x02');
    send(s, cut.data(), cut.size(), 0);
    const std::string others[] = {kRequest + "x", "\x02", kRequest.substr(0, 25)};
    constexpr int kRequests = 60;
    // With the cut one this makes 121 datagrams, 60 of them requests. Each of the three others
    // goes out 20 times, between the requests.
    for (int i = 0; i < kRequests; ++i) {
        send(s, kRequest.data(), kRequest.size(), 0);
        const std::string& other = others[i % 3];
        send(s, other.data(), other.size(), 0);
    }
    int answers = 0;
    pollfd p{s, POLLIN, 0};
    // While answers are missing the wait is long, for a slow machine. Once 60 are in, a short wait
    // still catches one too many, which would make the count 61.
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
                                   "--url", "http://u"},
                                  "/dev/null");
    int status = -1;
    ASSERT_TRUE(alone.Wait(2000, &status));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(TlgLocator, AddsAStopTokenAfterTheUrl) {
    const tlg::test::TempDir folder;
    const std::string token = folder / "stop";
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
}

TEST(TlgLocator, StopsCleanlyOnSigterm) {
    tlg::test::LocatorService service(kAddress, "http://x/");
    int status = -1;
    ASSERT_TRUE(service.Process().Terminate(2000, &status));
    // A process killed by the signal itself would fail here: the service has to catch SIGTERM and
    // end by itself with status 0.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A free UDP port of kAddress, for a server that binds it itself.
int FreePort() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, kAddress, &address.sin_addr);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

// The exit status of argv, run to its end.
int ExitStatus(const std::vector<std::string>& argv) {
    tlg::test::ChildProcess tool(argv, "/dev/null");
    int status = -1;
    if (!tool.Wait(10000, &status) || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// systemd's socket activation, by systemd's own tool: it binds the port, waits for the first
// datagram and starts the locator on the socket, which already holds that request.
TEST(TlgLocator, AnswersOnTheSocketSystemdHandsOver) {
    const int port = FreePort();
    const std::string listen = std::string(kAddress) + ":" + std::to_string(port);
    tlg::test::ChildProcess activator({"/usr/bin/systemd-socket-activate", "--datagram", "-l",
                                       listen, TLG_LOCATOR_TOOL, "--url", "http://handed/"},
                                      "/dev/null");
    std::string answer;
    for (int i = 0; i < 50 && answer.empty(); ++i) // until the activator has bound the port
        answer = Exchange(port, kRequest, 200);
    EXPECT_EQ(answer, "http://handed/");
    EXPECT_EQ(activator.ReadLine(10000), "listening on " + listen);
    EXPECT_EQ(Exchange(port, kRequest, 2000), "http://handed/");
    // The address and port sharing are the socket unit's then: --reuse-port is refused.
    const int refused_port = FreePort();
    tlg::test::ChildProcess sharing({"/usr/bin/systemd-socket-activate", "--datagram", "-l",
                                     std::string(kAddress) + ":" + std::to_string(refused_port),
                                     TLG_LOCATOR_TOOL, "--reuse-port", "--url", "http://handed/"},
                                    "/dev/null");
    int status = -1;
    bool ended = false;
    for (int i = 0; i < 50 && !ended; ++i) {
        Exchange(refused_port, kRequest, 0);
        ended = sharing.Wait(200, &status);
    }
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

// What a service manager hands over must be one IPv4 datagram socket meant for this process.
TEST(TlgLocator, RefusesWhatItCannotAnswerOn) {
    const std::string locator = std::string(TLG_LOCATOR_TOOL) + " --url http://x/";
    const std::string other_port = " --listen " + std::string(kAddress) + ":0";
    struct Case {
        const char* environment;
        const std::string command;
        int status;
    };
    const Case cases[] = {
        {"LISTEN_PID=$$ LISTEN_FDS=1", locator + " 3</dev/null", 1}, // not a socket
        {"LISTEN_PID=$$ LISTEN_FDS=2", locator + " 3</dev/null 4</dev/null", 1},
        {"LISTEN_PID=$$ LISTEN_FDS=x", locator, 1},
    };
    for (const Case& c : cases) {
        const std::string script = std::string("export ") + c.environment + "; exec " + c.command;
        EXPECT_EQ(ExitStatus({"/bin/sh", "-c", script}), c.status) << script;
    }
    // Variables left for another process are not this one's: it binds a socket of its own.
    tlg::test::ChildProcess own(
        {"/bin/sh", "-c", "LISTEN_PID=1 LISTEN_FDS=1 exec " + locator + other_port});
    EXPECT_EQ(own.ReadLine(10000).rfind("listening on " + std::string(kAddress) + ":", 0), 0u);
}

TEST(TlgLocator, RefusesUrlsUpdatersCannotUse) {
    for (const char* url : {"HTTPS://host/dl", "https://", "https:///dl", "HTTP://host/dl",
                            "Http://host/dl", "ftp://host/dl", "http://", "http:///dl",
                            "http://;note", "host/dl", "u", "x;http://host/dl"})
        EXPECT_EQ(ExitStatus({TLG_LOCATOR_TOOL, "--url", url}), 2) << url;
}

TEST(TlgLocator, RejectsABadCommandLine) {
    for (std::vector<std::string> argv :
         {std::vector<std::string>{TLG_LOCATOR_TOOL},
          {TLG_LOCATOR_TOOL, "--url", "u", "--listen", "nohost:1"},
          {TLG_LOCATOR_TOOL, "--url", "u", "--listen", "1.2.3.4:x"},
          {TLG_LOCATOR_TOOL, "--bogus"},
          {TLG_LOCATOR_TOOL, "--url", "http://" + std::string(1007, 'u')},
          {TLG_LOCATOR_TOOL, "--url", std::string(2049, ';')}}) {
        tlg::test::ChildProcess tool(argv, "/dev/null");
        int status = -1;
        ASSERT_TRUE(tool.Wait(2000, &status));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
    }
}

} // namespace
