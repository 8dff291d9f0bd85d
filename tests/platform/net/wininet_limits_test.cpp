// What keeps a transfer from waiting for ever and from handing its connections on: the receive
// time-out on reused connections, direct and through a proxy, the floor under the rate, and the
// client's sockets (close-on-exec, TCP keep-alive).
#include "win32/wininet.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <vector>

#include <arpa/inet.h>
#include <dirent.h>
#include <unistd.h>

#include "tests/platform/net/internet_get.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/test_addresses.h"

namespace {

using tlg::test::Get;
using tlg::test::KeepAliveResponse;
using tlg::test::kShortTimeoutMs;
using tlg::test::Script;
using tlg::test::ScriptedHttpServer;
using tlg::test::ScriptStep;

const char* const kAddress = tlg::test::kWininetLimitsAddress;
// A host name only the proxy sees: through a proxy nothing resolves it here.
const char* const kProxiedHost = "vendor.example";

struct Outcome {
    bool sent = false;
    DWORD error = 0; // of the send, or of the read that failed
    std::string body;
};

Outcome Fetch(const std::string& server, const char* object, const std::string& proxy) {
    Outcome outcome;
    Get get(server, object, nullptr, proxy);
    outcome.sent = get.Sent();
    if (!outcome.sent) {
        outcome.error = get.SendError();
        return outcome;
    }
    get.ReadAll(100, outcome.body, &outcome.error);
    return outcome;
}

// Every request after the first to a server goes out on the connection the first one left
// open, and through a proxy every request to the proxy does. A server that stops answering on
// such a connection still ends the call after the receive time-out.
TEST(WinInetLimits, AStallOnAReusedConnectionEndsAfterTheReceiveTimeout) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n";
    struct Case {
        const char* name;
        bool proxied;
        Script second; // what the server does with the second request
        bool sent;
        std::string body;
    };
    const Case cases[] = {
        {"direct, no answer", false, {ScriptStep::Hang()}, false, ""},
        {"direct, the body stalls",
         false,
         {ScriptStep::Send(head + std::string(100, 'a')), ScriptStep::Hang()},
         true,
         std::string(100, 'a')},
        {"proxied, no answer", true, {ScriptStep::Hang()}, false, ""},
        {"proxied, the body stalls",
         true,
         {ScriptStep::Send(head + std::string(100, 'a')), ScriptStep::Hang()},
         true,
         std::string(100, 'a')},
    };
    for (const Case& c : cases) {
        std::future<Outcome> second;
        std::size_t connections = 0;
        std::chrono::steady_clock::duration took{};
        {
            Script script = {ScriptStep::Send(KeepAliveResponse("one")),
                             ScriptStep::AwaitRequest()};
            script.insert(script.end(), c.second.begin(), c.second.end());
            ScriptedHttpServer server(kAddress, script);
            const std::string proxy = c.proxied ? server.HostPort() : "";
            const std::string host = c.proxied ? kProxiedHost : server.HostPort();
            EXPECT_EQ(Fetch(host, "/one", proxy).body, "one") << c.name;

            const auto start = std::chrono::steady_clock::now();
            second = std::async(std::launch::async, [=] { return Fetch(host, "/two", proxy); });
            if (second.wait_for(std::chrono::milliseconds(kShortTimeoutMs * 10)) !=
                std::future_status::ready)
                ADD_FAILURE() << c.name << ": the second request still waits";
            took = std::chrono::steady_clock::now() - start;
            connections = server.Connections();
        } // a request that would wait for ever ends with the server
        const Outcome outcome = second.get();
        EXPECT_EQ(connections, 1u) << c.name;
        EXPECT_EQ(outcome.sent, c.sent) << c.name;
        EXPECT_EQ(outcome.error, ERROR_INTERNET_TIMEOUT) << c.name;
        EXPECT_EQ(outcome.body, c.body) << c.name;
        EXPECT_GE(took, std::chrono::milliseconds(kShortTimeoutMs)) << c.name;
    }
}

// Sets a process-wide option for the test's life and puts the default back after it.
class ProcessOption {
public:
    ProcessOption(DWORD option, DWORD value, DWORD usual) : m_option(option), m_usual(usual) {
        EXPECT_TRUE(InternetSetOptionA(nullptr, option, &value, sizeof value));
    }
    ~ProcessOption() { InternetSetOptionA(nullptr, m_option, &m_usual, sizeof m_usual); }

private:
    DWORD m_option;
    DWORD m_usual;
};

// A body that keeps coming, each piece well within the receive time-out, but too slowly.
TEST(WinInetLimits, ABodyBelowTheRateFloorFails) {
    const ProcessOption rate(TLG_INTERNET_OPTION_MIN_RATE, 200, 100);
    const ProcessOption window(TLG_INTERNET_OPTION_RATE_WINDOW, 500, 60000);
    struct Case {
        std::size_t piece; // bytes sent every 100 ms
        bool fails;
    };
    const Case cases[] = {
        {1, true},   // 10 bytes a second
        {40, false}, // 400 bytes a second
    };
    const std::size_t length = 400;
    for (const Case& c : cases) {
        Script script = {ScriptStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n")};
        for (std::size_t sent = 0; sent < length; sent += c.piece) {
            script.push_back(ScriptStep::Pause(100));
            script.push_back(ScriptStep::Send(std::string(c.piece, 'r')));
        }
        ScriptedHttpServer server(kAddress, script);
        const auto start = std::chrono::steady_clock::now();
        const Outcome outcome = Fetch(server.HostPort(), "/slow", "");
        const auto took = std::chrono::steady_clock::now() - start;
        if (c.fails) {
            EXPECT_EQ(outcome.error, ERROR_INTERNET_TIMEOUT);
            EXPECT_LT(outcome.body.size(), 10u);
            EXPECT_GE(took, std::chrono::milliseconds(500));
            EXPECT_LT(took, std::chrono::milliseconds(2000));
        } else {
            EXPECT_EQ(outcome.error, 0u);
            EXPECT_EQ(outcome.body, std::string(length, 'r'));
        }
    }
}

TEST(WinInetLimits, TheRateFloorIsAnOptionOfTheSessionToo) {
    HINTERNET internet = InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    DWORD off = 0;
    EXPECT_TRUE(InternetSetOptionA(internet, TLG_INTERNET_OPTION_MIN_RATE, &off, sizeof off));
    EXPECT_FALSE(InternetSetOptionA(internet, TLG_INTERNET_OPTION_RATE_WINDOW, &off, sizeof off))
        << "a window must have a length";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(InternetSetOptionA(internet, TLG_INTERNET_OPTION_MIN_RATE, &off, 2));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_BAD_OPTION_LENGTH);
    InternetCloseHandle(internet);
}

// The descriptors of this process that are TCP sockets connected to address:port.
std::vector<int> SocketsConnectedTo(const char* address, int port) {
    std::vector<int> found;
    DIR* folder = opendir("/proc/self/fd");
    while (dirent* entry = readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (entry->d_name[0] == '.' || fd == dirfd(folder) ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
            continue;
        if (peer.sin_family == AF_INET && peer.sin_addr.s_addr == inet_addr(address) &&
            ntohs(peer.sin_port) == port)
            found.push_back(fd);
    }
    closedir(folder);
    return found;
}

// A program started while a transfer is open must not inherit its connection, and a peer that
// vanishes without a word is found out by keep-alive probes.
TEST(WinInetLimits, ConnectionsAreCloseOnExecAndProbedWithKeepAlive) {
    for (bool proxied : {false, true}) {
        ScriptedHttpServer server(
            kAddress, {ScriptStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nx"),
                       ScriptStep::Hang()});
        Get get(proxied ? kProxiedHost : server.HostPort(), "/open", nullptr,
                proxied ? server.HostPort() : "");
        ASSERT_TRUE(get.Sent());
        const std::vector<int> sockets = SocketsConnectedTo(kAddress, server.Port());
        ASSERT_EQ(sockets.size(), 1u) << "proxied " << proxied;
        const int fd = sockets[0];
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << "proxied " << proxied;
        int keepalive = 0;
        int idle = 0;
        socklen_t length = sizeof keepalive;
        getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &keepalive, &length);
        length = sizeof idle;
        getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &length);
        EXPECT_EQ(keepalive, 1) << "proxied " << proxied;
        EXPECT_LE(idle, 60) << "probes start within a minute of silence";
    }
}

} // namespace
