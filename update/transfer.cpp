#include "update/transfer.h"

#include <charconv>

#include "win32/user.h"
#include "win32/wininet.h"

namespace {

constexpr DWORD kReadPiece = 100;

// A large body lands in memory the cache has not seen, 100 bytes at a time; each piece would
// wait for its lines to be fetched. Asking for the lines this far ahead, two per piece (a piece
// spans up to two), lets the fetches overlap the reads.
constexpr int kPrefetchAhead = 1024;
constexpr int kCacheLine = 64;

// "%i:%i" without the cost of a format parse: the text is rewritten before every read.
void PublishProgress(SharedText& target, int received, int displayTotal) {
    char text[32];
    char* end = std::to_chars(text, text + 12, received).ptr;
    *end++ = ':';
    end = std::to_chars(end, end + 12, displayTotal).ptr;
    target.Set(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void DispatchWaitingMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Closes the handles in the order request, connection, Internet handle.
struct OpenHandles {
    HINTERNET internet = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    ~OpenHandles() {
        if (request) InternetCloseHandle(request);
        if (connection) InternetCloseHandle(connection);
        if (internet) InternetCloseHandle(internet);
    }
};

} // namespace

int TransferRequest::Transfer(const char* agent, char* buffer, int capacity, int displayTotal,
                              int& receivedSize) const {
    receivedSize = 0;
    if (!buffer || capacity < 1) return 0;

    OpenHandles h;
    h.internet = InternetOpenA(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!h.internet) return 0;

    const bool proxied = bUseProxy != 0 && !strProxyAddress.empty();
    if (proxied) {
        std::string proxy = strProxyAddress + ":" + std::to_string(iProxyPort);
        INTERNET_PROXY_INFO info{INTERNET_OPEN_TYPE_PROXY, proxy.c_str(), nullptr};
        InternetSetOptionA(h.internet, INTERNET_OPTION_PROXY, &info, sizeof info);
    }

    h.connection = InternetConnectA(h.internet, strServer.c_str(), INTERNET_INVALID_PORT_NUMBER,
                                    nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!h.connection) return 0;

    if (bUseProxy != 0 && !strProxyUser.empty()) {
        InternetSetOptionA(h.connection, INTERNET_OPTION_PROXY_USERNAME,
                           const_cast<char*>(strProxyUser.c_str()),
                           static_cast<DWORD>(strProxyUser.size()));
        InternetSetOptionA(h.connection, INTERNET_OPTION_PROXY_PASSWORD,
                           const_cast<char*>(strProxyPassword.c_str()),
                           static_cast<DWORD>(strProxyPassword.size()));
    }

    const std::string referrer = (bSecure ? "https://" : "http://") + strServer;
    const DWORD flags = INTERNET_FLAG_EXISTING_CONNECT | (bSecure ? INTERNET_FLAG_SECURE : 0);
    h.request = HttpOpenRequestA(h.connection, "GET", strObject.c_str(), nullptr, referrer.c_str(),
                                 nullptr, flags, 0);
    if (!h.request) return 0;

    // The request carries no body, so its length is 0.
    const char headers[] = "Content-Type: application/x-www-form-urlencoded\nContent-length: 0";
    if (!HttpSendRequestA(h.request, headers, static_cast<DWORD>(-1), const_cast<char*>(""), 0))
        return 0;

    // A piece may only be read while 100 bytes fit before the zero byte; a body that reaches
    // that point is read once more to see whether it ends there, into a scratch piece, so that
    // nothing is ever stored past the buffer.
    int received = 0;
    for (;;) {
        DispatchWaitingMessages();
        if (pProgressText) PublishProgress(*pProgressText, received, displayTotal);
        const int room = capacity - 1 - received;
        char probe;
        char* target = room > 0 ? buffer + received : &probe;
        DWORD piece = room > 0 ? (room < static_cast<int>(kReadPiece) ? room : kReadPiece) : 1;
        if (room > kPrefetchAhead + kCacheLine) {
            __builtin_prefetch(buffer + received + kPrefetchAhead, 1);
            __builtin_prefetch(buffer + received + kPrefetchAhead + kCacheLine, 1);
        }
        DWORD read = 0;
        if (!InternetReadFile(h.request, target, piece, &read)) return 0;
        if (read == 0) break;
        if (room <= 0) return 0; // the body goes on past the capacity
        received += static_cast<int>(read);
    }
    buffer[received] = '\0';
    receivedSize = received;
    return 1;
}
