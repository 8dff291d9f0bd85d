// TransferRequest against real servers on loopback: nginx for files, tinyproxy with Basic
// authentication for the proxy path, the scripted server for faults.
#include "update/transfer.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/nginx_server.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_addresses.h"
#include "tests/support/tinyproxy_server.h"
#include "win32/user.h"
#include "win32/wininet.h"

namespace {

using tlg::test::HttpResponse;
using tlg::test::ScriptedHttpServer;
using tlg::test::ScriptStep;

const char* const kScriptedAddress = tlg::test::kTransferScriptedAddress;
const char* const kNginxAddress = tlg::test::kTransferNginxAddress;
const char* const kProxyAddress = tlg::test::kTransferProxyAddress;
const char* const kAgent = "TovoHTTP 1.0";
constexpr int kTotal = 30720000;

// A caller's buffer with guard bytes behind its capacity, to show nothing is stored past it.
struct GuardedBuffer {
    // The vector is 64 bytes longer than the capacity and filled with 0x5A throughout. A capacity
    // of 250 gives 314 bytes, of which 250 to 313 are the guard.
    explicit GuardedBuffer(int capacity) : capacity(capacity), bytes(capacity + 64, '\x5A') {}
    // Sees only stores that change a guard byte within those 64. The body that overflows in these
    // tests is made of 'b' and ends in a zero, both different from 0x5A, so one stray byte is
    // enough to show.
    bool GuardIntact() const {
        return std::all_of(bytes.begin() + capacity, bytes.end(),
                           [](char c) { return c == '\x5A'; });
    }
    int capacity;
    std::vector<char> bytes;
};

// How the main window reads a transfer text back: under 20 characters, a ":" at position 1 or
// later, decimal numbers on both sides.
bool WindowParses(const std::string& text, long& received, long& total) {
    std::size_t colon = text.find(':');
    if (text.size() >= 20 || colon == std::string::npos || colon < 1) return false;
    received = std::atol(text.substr(0, colon).c_str());
    total = std::atol(text.substr(colon + 1).c_str());
    // Rebuilding the text catches what atol lets through: "12:34x" reads as 12 and 34, but "12:34"
    // is not the text that came in. Leading zeros and blanks fail the same way.
    return std::to_string(received) + ":" + std::to_string(total) == text;
}

class TransferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set on the null handle, the timeouts become defaults of the process and not of one
        // session, so they reach the handles a transfer opens for itself. Half a second keeps the
        // tests with a silent server short.
        DWORD timeout = 500;
        InternetSetOptionA(nullptr, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
        InternetSetOptionA(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    }

    // Fills in only the server and the object. Proxy fields and the progress target stay as the
    // test left them, also from one Fetch to the next within a test. The transfer is told the
    // capacity and not the vector's real size, so the guard lies outside what it may use.
    int Fetch(const std::string& server, const std::string& object, GuardedBuffer& buffer,
              int& size, int displayTotal = kTotal) {
        m_request.strServer = server;
        m_request.strObject = object;
        return m_request.Transfer(kAgent, buffer.bytes.data(), buffer.capacity, displayTotal, size);
    }

    TransferRequest m_request;
    // Receives progress only in tests that put its address into m_request.pProgressText; the
    // fixture does not connect the two.
    SharedText m_progress;
};

TEST_F(TransferTest, WaitingBodyArrivesWholeWithAZeroBehind) {
    const std::string body(250, 'q');
    ScriptedHttpServer server(kScriptedAddress, {ScriptStep::Send(HttpResponse(200, "OK", body))});
    m_request.pProgressText = &m_progress;
    GuardedBuffer buffer(1000);
    int size = -1;
    // The display total of 1234 differs from the body's 250 bytes on purpose: the text "250:1234"
    // then shows that its second number comes from the caller and not from the answer's length.
    EXPECT_EQ(Fetch(server.HostPort(), "/x/tlgrep.ini", buffer, size, 1234), 1);
    EXPECT_EQ(size, 250);
    EXPECT_EQ(std::string(buffer.bytes.data(), 250), body);
    EXPECT_EQ(buffer.bytes[250], '\0');
    EXPECT_EQ(m_progress.Get(), "250:1234");
}

TEST_F(TransferTest, EmptyBodyGivesOneProgressTextAndAnEmptyResult) {
    ScriptedHttpServer server(kScriptedAddress, {ScriptStep::Send(HttpResponse(200, "OK", ""))});
    m_request.pProgressText = &m_progress;
    GuardedBuffer buffer(10);
    buffer.bytes[0] = 'x';
    int size = -1;
    EXPECT_EQ(Fetch(server.HostPort(), "/empty", buffer, size, 77), 1);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(buffer.bytes[0], '\0');
    EXPECT_EQ(m_progress.Get(), "0:77");
}

TEST_F(TransferTest, RequestOnTheWire) {
    ScriptedHttpServer server(kScriptedAddress, {ScriptStep::Send(HttpResponse(200, "OK", "a"))});
    GuardedBuffer buffer(10);
    int size = 0;
    ASSERT_EQ(Fetch(server.HostPort(), "/dl/a.dll", buffer, size), 1);
    const std::string request = server.Requests().at(0);
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /dl/a.dll HTTP/1.1");
    // The braces must hold elements of one type for the loop to deduce it, hence the explicit
    // std::string around the plain literals. Each header is searched for with a line break on both
    // sides, so that it matches a whole line and not part of another; the break added to the
    // request lets its last line match too.
    for (const std::string& header :
         {std::string("User-Agent: TovoHTTP 1.0"), "Referer: http://" + server.HostPort(),
          "Host: " + server.HostPort(),
          std::string("Content-Type: application/x-www-form-urlencoded"),
          std::string("Content-length: 0")})
        EXPECT_NE((request + "\r\n").find("\r\n" + header + "\r\n"), std::string::npos)
            << header << "\n"
            << request;
}

TEST_F(TransferTest, BodyThatDoesNotFitFailsAndStoresNothingPastTheCapacity) {
    struct Case {
        int body;
        int capacity;
        int result;
    };
    // A body of n bytes needs n + 1 bytes of room, wherever n falls against the 100-byte reads.
    const Case cases[] = {{249, 250, 1}, {250, 250, 0}, {1000, 250, 0}, {199, 200, 1},
                          {200, 200, 0}, {5, 6, 1},     {6, 6, 0}};
    for (const Case& c : cases) {
        ScriptedHttpServer server(
            kScriptedAddress,
            {ScriptStep::Send(HttpResponse(200, "OK", std::string(c.body, 'b')))});
        GuardedBuffer buffer(c.capacity);
        int size = -1;
        EXPECT_EQ(Fetch(server.HostPort(), "/big", buffer, size), c.result) << c.body;
        // A body that does not fit reports size 0, not the count that had arrived. The guard is
        // checked for these cases as well, since they are the ones where a store past the end
        // would happen.
        EXPECT_EQ(size, c.result ? c.body : 0) << c.body;
        EXPECT_TRUE(buffer.GuardIntact()) << c.body;
        if (c.result) {
            EXPECT_EQ(buffer.bytes[c.body], '\0');
        }
    }
}

// The head promises 5000 bytes and 300 follow, so 4700 are still owed at each of the three
// endings. The buffer has room for the whole body, which rules out its capacity as the cause of
// the failure. With Hang it is the receive timeout from SetUpTestSuite that ends the wait.
TEST_F(TransferTest, LostOrStalledBodyFailsTheTransfer) {
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + std::string(300, 'a');
    for (ScriptStep end : {ScriptStep::Reset(), ScriptStep::Send(""), ScriptStep::Hang()}) {
        ScriptedHttpServer server(kScriptedAddress,
                                  {ScriptStep::Send(head), ScriptStep::Pause(20), end});
        m_request.pProgressText = &m_progress;
        GuardedBuffer buffer(10000);
        int size = -1;
        EXPECT_EQ(Fetch(server.HostPort(), "/cut", buffer, size), 0);
        EXPECT_EQ(size, 0);
    }
}

TEST_F(TransferTest, NoServerFailsWithoutTouchingBufferOrProgress) {
    GuardedBuffer buffer(10);
    buffer.bytes[0] = 'k';
    m_request.pProgressText = &m_progress;
    m_progress.Set("untouched");
    int size = -1;
    // Nothing was started on port 1 in this test. The size is still set to 0, while the 'k' in the
    // buffer and the text in the progress target must survive.
    EXPECT_EQ(Fetch(std::string(kScriptedAddress) + ":1", "/x", buffer, size), 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(buffer.bytes[0], 'k');
    EXPECT_EQ(m_progress.Get(), "untouched");
}

TEST_F(TransferTest, WindowMessagesWaitingForTheThreadAreDispatched) {
    ScriptedHttpServer server(kScriptedAddress, {ScriptStep::Send(HttpResponse(200, "OK", "z"))});
    // Posted before the fetch to the very thread that runs it, so the message can only leave the
    // queue if the transfer takes it out. The PeekMessageA afterwards has no window or range
    // filter and would find it otherwise.
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0));
    GuardedBuffer buffer(10);
    int size = 0;
    ASSERT_EQ(Fetch(server.HostPort(), "/x", buffer, size), 1);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

class NginxTransferTest : public TransferTest {
protected:
    NginxTransferTest() : m_nginx(kNginxAddress, m_root.Path()) {}
    // Must stay declared before m_nginx: members are built in this order, and the server is given
    // this folder's path. On the way out the server goes first and the folder after it.
    tlg::test::TempDir m_root;
    tlg::test::NginxServer m_nginx;
};

TEST_F(NginxTransferTest, FetchesFilesWhoseNamesNeedEncoding) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"download/tlgrep.ini", "a.dll;3;310705\r\n"},
        {"download/sub dir/a b.txt", "blank"},
        {"download/sub\\x.dll", "backslash in the name"},
        {"download/\xC5\x82\xC3\xB3"
         "d\xC5\xBC.txt",
         "polish"}, // UTF-8 on the server's disk
        {"download/100%.txt", "percent"},
    };
    // Runs parallel to files: object i must fetch the content of file i. The Polish name is asked
    // for in single bytes (B3 F3 64 BF) and found under its UTF-8 name. Its "d" is written \x64
    // because a hex escape swallows every hex digit behind it; the split literal above has the
    // same reason. The last object has no leading slash and must work all the same.
    const std::vector<std::string> objects = {
        "/download/tlgrep.ini", "/download/sub dir/a b.txt", "/download/sub\\x.dll",
        "/download/\xB3\xF3\x64\xBF.txt", "download/100%.txt"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        m_root.WriteFile(files[i].first, files[i].second);
        GuardedBuffer buffer(1000);
        int size = -1;
        ASSERT_EQ(Fetch(m_nginx.HostPort(), objects[i], buffer, size), 1) << objects[i];
        EXPECT_EQ(std::string(buffer.bytes.data(), static_cast<std::size_t>(size)), files[i].second)
            << objects[i];
    }
}

// The page is the body, as for any answer; the status says that it is not the object.
TEST_F(NginxTransferTest, NotFoundPageIsTheBody) {
    GuardedBuffer buffer(10000);
    int size = -1;
    // Fetch uses the form of Transfer without a reply, so this test fills in the request itself.
    TransferReply reply;
    m_request.strServer = m_nginx.HostPort();
    m_request.strObject = "/download/missing.dll";
    ASSERT_EQ(m_request.Transfer(kAgent, buffer.bytes.data(), buffer.capacity, kTotal, size, reply),
              1);
    EXPECT_EQ(reply.iStatus, 404);
    EXPECT_EQ(reply.dwError, 0u);
    EXPECT_NE(
        std::string(buffer.bytes.data(), static_cast<std::size_t>(size)).find("404 Not Found"),
        std::string::npos);
}

// The window's timer copies the text while the transfer rewrites it: every copy is a text the
// window parses back, with the display total and a count that only grows.
TEST_F(NginxTransferTest, EveryProgressTextIsOneTheWindowParses) {
    const int total = 2 * 1024 * 1024;
    m_root.WriteFile("big.bin", std::string(total, 'x'));
    m_request.pProgressText = &m_progress;
    std::atomic<bool> done{false};
    // The window thread alone uses bad, last and seen until join returns, so they need no lock.
    // Only done is shared while both threads run, and it is atomic.
    std::vector<std::string> bad;
    long last = 0;
    int seen = 0;
    // The window reads once more after the fetch ended, so a machine too busy to schedule it
    // during the transfer still checks a text.
    std::thread window([&] {
        for (bool finished = false; !finished;) {
            // Read before the text is copied: once the flag is seen set, the copy that follows is
            // certain to be from after the fetch. Read the other way round, the last copy could
            // still be an older text.
            finished = done;
            std::string text = m_progress.Get();
            long received = 0, shown_total = 0;
            if (!text.empty()) {
                ++seen;
                if (!WindowParses(text, received, shown_total) || shown_total != total + 8192 ||
                    received < last || received > total)
                    bad.push_back(text);
                last = received;
            }
        }
    });
    GuardedBuffer buffer(total + 1);
    int size = -1;
    // Has to be an EXPECT: an ASSERT would leave the function here with the thread still joinable,
    // and destroying it then ends the whole program.
    EXPECT_EQ(Fetch(m_nginx.HostPort(), "/big.bin", buffer, size, total + 8192), 1);
    done = true;
    window.join();
    EXPECT_EQ(size, total);
    // The message is built only when the check fails, which is when bad has a first element.
    EXPECT_TRUE(bad.empty()) << bad.front();
    EXPECT_GT(seen, 0);
    EXPECT_EQ(m_progress.Get(), std::to_string(total) + ":" + std::to_string(total + 8192));
    long received = 0, shown_total = 0;
    // The default display total plus 8192, shown complete, takes 17 characters and so stays under
    // the window's limit of 20.
    EXPECT_TRUE(WindowParses("30720000:30728192", received, shown_total));
}

TEST_F(NginxTransferTest, WorksWithoutAProgressTarget) {
    m_root.WriteFile("a.txt", "abc");
    GuardedBuffer buffer(10);
    int size = -1;
    EXPECT_EQ(Fetch(m_nginx.HostPort(), "/a.txt", buffer, size), 1);
    EXPECT_EQ(std::string(buffer.bytes.data()), "abc");
}

class ProxyTransferTest : public NginxTransferTest {
protected:
    ProxyTransferTest() : m_proxy(kProxyAddress, "updater", "s3cret-pass") {
        m_root.WriteFile("dl/file.txt", "through the proxy");
    }
    // The environment belongs to the process, so a proxy left set would reach the tests that run
    // later. The destructor clears it even when a test stops early.
    ~ProxyTransferTest() override { unsetenv("http_proxy"); }

    // A failed transfer sets the size to 0, so the text is then empty and result tells the failure
    // from an empty body.
    std::string FetchText(int& result) {
        GuardedBuffer buffer(100000);
        int size = 0;
        result = Fetch(m_nginx.HostPort(), "/dl/file.txt", buffer, size);
        return std::string(buffer.bytes.data(), static_cast<std::size_t>(size));
    }

    void UseProxy(const std::string& user, const std::string& password) {
        m_request.bUseProxy = 1;
        m_request.strProxyAddress = kProxyAddress;
        m_request.iProxyPort = m_proxy.Port();
        m_request.strProxyUser = user;
        m_request.strProxyPassword = password;
    }

    tlg::test::TinyproxyServer m_proxy;
};

TEST_F(ProxyTransferTest, RightCredentialsPassTheProxy) {
    UseProxy("updater", "s3cret-pass");
    int result = 0;
    EXPECT_EQ(FetchText(result), "through the proxy");
    EXPECT_EQ(result, 1);
}

TEST_F(ProxyTransferTest, MissingOrWrongCredentialsGiveTheProxysErrorPage) {
    struct Case {
        const char* user;
        const char* password;
    };
    // An empty user name sends no credentials, whatever the password.
    for (Case c : {Case{"", ""}, Case{"", "s3cret-pass"}, Case{"updater", "wrong"},
                   Case{"intruder", "s3cret-pass"}}) {
        UseProxy(c.user, c.password);
        int result = 0;
        std::string body = FetchText(result);
        // An error page from the proxy is a complete body like any other, so the result is 1 and
        // only the text shows that the file was not reached.
        EXPECT_EQ(result, 1) << c.user;
        // tinyproxy answers 407 to a request without credentials, 401 to wrong ones.
        EXPECT_NE(body.find("Generated by tinyproxy"), std::string::npos) << c.user << ": " << body;
        EXPECT_EQ(body.find("through the proxy"), std::string::npos);
    }
}

TEST_F(ProxyTransferTest, WithoutAProxyAddressTheSystemSettingsApply) {
    // The system's proxy is the authenticating one, so a 407 page shows it was used.
    setenv("http_proxy",
           ("http://" + std::string(kProxyAddress) + ":" + std::to_string(m_proxy.Port())).c_str(),
           1);
    // The proxy is switched on here, but this test has not given the request an address.
    m_request.bUseProxy = 1;
    int result = 0;
    EXPECT_NE(FetchText(result).find("407"), std::string::npos);

    // A proxy that is set replaces the system's.
    setenv("http_proxy", ("http://" + std::string(kProxyAddress) + ":1").c_str(), 1);
    // The environment now names port 1 instead of the running proxy's port, so a transfer that
    // still followed it would not bring the file.
    UseProxy("updater", "s3cret-pass");
    EXPECT_EQ(FetchText(result), "through the proxy");
}

} // namespace
