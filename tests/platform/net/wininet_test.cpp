// The WinINet surface against the scripted server: what goes on the wire, how the body is
// read, and how lost connections, stalled bodies and refused connections fail.
#include "win32/wininet.h"

#include "net/transfer_meter.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "tests/platform/net/internet_get.h"
#include "tests/support/loopback.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/test_addresses.h"

namespace {

using tlg::test::Get;
using tlg::test::HttpResponse;
using tlg::test::kShortTimeoutMs;
using tlg::test::ScriptedHttpServer;
using tlg::test::ScriptStep;

const char* const kAddress = tlg::test::kWininetTestAddress;

TEST(WinInet, RequestOnTheWireCarriesTheCallersHeaders) {
    ScriptedHttpServer server(kAddress, {ScriptStep::Send(HttpResponse(200, "OK", "x"))});
    {
        Get get(server.HostPort(), "/dl/a b\\c.txt",
                "Content-Type: application/x-www-form-urlencoded\nContent-length: 0");
        ASSERT_TRUE(get.Sent());
    }
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests()[0];
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /dl/a%20b%5Cc.txt HTTP/1.1");
    for (const std::string& header :
         {"\r\nHost: " + server.HostPort() + "\r\n",
          std::string("\r\nUser-Agent: TovoHTTP 1.0\r\n"),
          "\r\nReferer: http://" + server.HostPort() + "\r\n",
          std::string("\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
          std::string("\r\nContent-length: 0")})
        EXPECT_NE(request.find(header), std::string::npos) << header << "\n" << request;
}

TEST(WinInet, ReadsWaitingBodyInFullPiecesThenZero) {
    const std::string body(250, 'b');
    ScriptedHttpServer server(kAddress, {ScriptStep::Send(HttpResponse(200, "OK", body))});
    Get get(server.HostPort());
    ASSERT_TRUE(get.Sent());
    std::string received;
    EXPECT_EQ(get.ReadAll(100, received), (std::vector<long>{100, 100, 50, 0}));
    EXPECT_EQ(received, body);
}

TEST(WinInet, ReadWaitsForAPieceThatArrivesInParts) {
    ScriptedHttpServer server(
        kAddress,
        {ScriptStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 150\r\n\r\n" + std::string(30, 'a')),
         ScriptStep::Pause(50), ScriptStep::Send(std::string(120, 'b'))});
    Get get(server.HostPort());
    std::string received;
    EXPECT_EQ(get.ReadAll(100, received), (std::vector<long>{100, 50, 0}));
    EXPECT_EQ(received, std::string(30, 'a') + std::string(120, 'b'));
}

TEST(WinInet, TheBodyInProgressIsPublishedForAProgressDisplay) {
    const std::uint64_t before = plat::net::body_progress().received_total;
    ScriptedHttpServer server(
        kAddress,
        {ScriptStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 300\r\nConnection: close\r\n\r\n" +
                          std::string(100, 'a')),
         ScriptStep::Pause(100), ScriptStep::Send(std::string(200, 'b'))});
    Get get(server.HostPort());
    ASSERT_TRUE(get.Sent());
    char piece[50];
    DWORD read = 0;
    ASSERT_TRUE(InternetReadFile(get.Request(), piece, sizeof(piece), &read));
    // The first part arrived and the rest is on its way: the record tells both.
    plat::net::BodyProgress progress = plat::net::body_progress();
    EXPECT_TRUE(progress.receiving);
    EXPECT_EQ(progress.length, 300);
    EXPECT_GE(progress.received, 50u);
    EXPECT_LE(progress.received, 100u);
    std::string body;
    get.ReadAll(100, body);
    progress = plat::net::body_progress();
    EXPECT_FALSE(progress.receiving); // the body is in
    EXPECT_EQ(progress.received_total - before, 300u);
}

TEST(WinInet, LargeBodyPassesThroughTheStagingBufferWhole) {
    std::string body(3 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7 + i / 4096);
    ScriptedHttpServer server(kAddress, {ScriptStep::Send(HttpResponse(200, "OK", body))});
    Get get(server.HostPort());
    std::string received;
    get.ReadAll(4000, received);
    EXPECT_TRUE(received == body);
}

TEST(WinInet, EmptyBodyAndErrorPagesAreBodiesLikeAnyOther) {
    ScriptedHttpServer empty(kAddress, {ScriptStep::Send(HttpResponse(200, "OK", ""))});
    Get first(empty.HostPort());
    ASSERT_TRUE(first.Sent());
    std::string received;
    EXPECT_EQ(first.ReadAll(100, received), (std::vector<long>{0}));

    const std::string page = "<html>404 Not Found</html>";
    ScriptedHttpServer missing(kAddress, {ScriptStep::Send(HttpResponse(404, "Not Found", page))});
    Get second(missing.HostPort());
    ASSERT_TRUE(second.Sent());
    received.clear();
    second.ReadAll(100, received);
    EXPECT_EQ(received, page);
}

// The status and headers read are those of the final response, after a redirect; text and
// number forms, a buffer too small and a header that is not there.
TEST(WinInet, QueryInfoReadsTheFinalResponsesStatusAndHeaders) {
    ScriptedHttpServer target(
        kAddress,
        {ScriptStep::Send(HttpResponse(206, "Partial Content", "rest",
                                       "ETag: \"v1\"\r\nContent-Range:  bytes 6-9/10 \r\n"
                                       "Last-Modified: Sat, 02 Jan 2027 10:00:00 GMT\r\n"))});
    ScriptedHttpServer origin(
        kAddress, {ScriptStep::Send(HttpResponse(302, "Found", "",
                                                 "ETag: \"origin\"\r\nLocation: http://" +
                                                     target.HostPort() + "/n\r\n"))});
    Get get(origin.HostPort());
    ASSERT_TRUE(get.Sent());
    DWORD status = 0, length = sizeof status;
    ASSERT_TRUE(HttpQueryInfoA(get.Request(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER,
                               &status, &length, nullptr));
    EXPECT_EQ(status, 206u);
    char text[64];
    length = sizeof text;
    ASSERT_TRUE(HttpQueryInfoA(get.Request(), HTTP_QUERY_STATUS_CODE, text, &length, nullptr));
    EXPECT_EQ(std::string(text, length), "206");
    length = sizeof text;
    ASSERT_TRUE(HttpQueryInfoA(get.Request(), HTTP_QUERY_ETAG, text, &length, nullptr));
    EXPECT_EQ(std::string(text), "\"v1\"");
    EXPECT_EQ(length, 4u);
    length = sizeof text;
    ASSERT_TRUE(HttpQueryInfoA(get.Request(), HTTP_QUERY_LAST_MODIFIED, text, &length, nullptr));
    EXPECT_EQ(std::string(text), "Sat, 02 Jan 2027 10:00:00 GMT");
    std::strcpy(text, "content-range");
    length = sizeof text;
    ASSERT_TRUE(HttpQueryInfoA(get.Request(), HTTP_QUERY_CUSTOM, text, &length, nullptr));
    EXPECT_EQ(std::string(text), "bytes 6-9/10");

    length = 3;
    EXPECT_FALSE(HttpQueryInfoA(get.Request(), HTTP_QUERY_ETAG, text, &length, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(length, 5u);
    std::strcpy(text, "X-Missing");
    length = sizeof text;
    EXPECT_FALSE(HttpQueryInfoA(get.Request(), HTTP_QUERY_CUSTOM, text, &length, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
    length = sizeof status;
    EXPECT_FALSE(HttpQueryInfoA(get.Request(), HTTP_QUERY_ETAG | HTTP_QUERY_FLAG_NUMBER, &status,
                                &length, nullptr));
}

TEST(WinInet, RedirectIsFollowed) {
    ScriptedHttpServer target(kAddress, {ScriptStep::Send(HttpResponse(200, "OK", "moved body"))});
    ScriptedHttpServer origin(
        kAddress,
        {ScriptStep::Send(HttpResponse(302, "Found", "see there",
                                       "Location: http://" + target.HostPort() + "/n\r\n"))});
    Get get(origin.HostPort());
    std::string received;
    get.ReadAll(100, received);
    EXPECT_EQ(received, "moved body");
}

// As in WinINet, a connection outlives the handles: the next request to the same server, made
// after every handle of the first was closed, goes out on the connection the first one left
// open.
TEST(WinInet, NextRequestToTheServerReusesTheOpenConnection) {
    ScriptedHttpServer server(kAddress, {ScriptStep::Send(tlg::test::KeepAliveResponse("one")),
                                         ScriptStep::AwaitRequest(),
                                         ScriptStep::Send(HttpResponse(200, "OK", "two"))});
    for (const char* body : {"one", "two"}) {
        Get get(server.HostPort());
        std::string received;
        get.ReadAll(100, received);
        EXPECT_EQ(received, body);
    }
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Connections(), 1u);
}

TEST(WinInet, LostConnectionInTheBodyFailsTheRead) {
    for (ScriptStep end : {ScriptStep::Reset(), ScriptStep::Send("")}) {
        ScriptedHttpServer server(
            kAddress, {ScriptStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" +
                                        std::string(150, 'a')),
                       ScriptStep::Pause(30), end});
        Get get(server.HostPort());
        ASSERT_TRUE(get.Sent());
        std::string received;
        DWORD error = 0;
        std::vector<long> sizes = get.ReadAll(100, received, &error);
        ASSERT_EQ(sizes.back(), -1);
        EXPECT_EQ(error, ERROR_INTERNET_CONNECTION_RESET);
        EXPECT_EQ(received, std::string(150, 'a'));
    }
}

TEST(WinInet, StalledBodyFailsAfterTheReceiveTimeout) {
    ScriptedHttpServer server(kAddress,
                              {ScriptStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" +
                                                std::string(100, 'a')),
                               ScriptStep::Hang()});
    Get get(server.HostPort());
    ASSERT_TRUE(get.Sent());
    std::string received;
    DWORD error = 0;
    auto start = std::chrono::steady_clock::now();
    std::vector<long> sizes = get.ReadAll(100, received, &error);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(sizes, (std::vector<long>{100, -1}));
    EXPECT_EQ(error, ERROR_INTERNET_TIMEOUT);
    EXPECT_GE(took, std::chrono::milliseconds(kShortTimeoutMs));
    EXPECT_LT(took, std::chrono::milliseconds(kShortTimeoutMs * 5));
}

TEST(WinInet, ServerThatNeverAnswersFailsTheSendAndTheReads) {
    ScriptedHttpServer server(kAddress, {ScriptStep::Hang()});
    Get get(server.HostPort());
    EXPECT_FALSE(get.Sent());
    EXPECT_EQ(get.SendError(), ERROR_INTERNET_TIMEOUT);
    std::string received;
    EXPECT_EQ(get.ReadAll(100, received), (std::vector<long>{-1}));
}

TEST(WinInet, ConnectionThatCannotBeMadeFailsTheSend) {
    // Refused at once: nothing listens on the port.
    Get refused(std::string(kAddress) + ":" + std::to_string(tlg::test::FreeTcpPort(kAddress)));
    EXPECT_FALSE(refused.Sent());
    EXPECT_EQ(refused.SendError(), ERROR_INTERNET_CANNOT_CONNECT);

    // Never completed: a listener whose accept queue is full drops the handshake.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, kAddress, &a.sin_addr);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t length = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(s);
    }
    usleep(50000);
    auto start = std::chrono::steady_clock::now();
    Get stuck(std::string(kAddress) + ":" + std::to_string(ntohs(a.sin_port)));
    EXPECT_FALSE(stuck.Sent());
    EXPECT_EQ(stuck.SendError(), ERROR_INTERNET_TIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(kShortTimeoutMs * 5));
    for (int s : fillers)
        close(s);
    close(listener);
}

TEST(WinInet, HandlesAreChecked) {
    DWORD read = 7;
    char buffer[4];
    EXPECT_FALSE(InternetReadFile(nullptr, buffer, sizeof buffer, &read));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(read, 0u);

    HINTERNET internet = InternetOpenA("a", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(internet, nullptr);
    EXPECT_FALSE(InternetReadFile(internet, buffer, sizeof buffer, &read));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    EXPECT_EQ(HttpOpenRequestA(internet, "GET", "/", nullptr, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_TRUE(InternetCloseHandle(internet));
    EXPECT_FALSE(InternetCloseHandle(internet));
}

} // namespace
