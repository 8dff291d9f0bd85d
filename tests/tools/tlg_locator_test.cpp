// The vendor's locator service, spoken to over plain UDP sockets.
#include <arpa/inet.h>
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
                                          {TLG_LOCATOR_TOOL, "--bogus"}}) {
        tlg::test::ChildProcess tool(argv, "/dev/null");
        int status = -1;
        ASSERT_TRUE(tool.Wait(2000, &status));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
    }
}

} // namespace
