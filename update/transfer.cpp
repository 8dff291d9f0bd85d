#include "update/transfer.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <memory>
#include <new>
#include <string_view>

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
    OpenHandles() = default;
    OpenHandles(const OpenHandles&) = delete;
    OpenHandles& operator=(const OpenHandles&) = delete;
    HINTERNET internet = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    ~OpenHandles() {
        if (request) InternetCloseHandle(request);
        if (connection) InternetCloseHandle(connection);
        if (internet) InternetCloseHandle(internet);
    }
};

// The status of the request's final response; 0 when it cannot be read.
int StatusOf(HINTERNET request) {
    DWORD status = 0;
    DWORD length = sizeof status;
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length,
                        nullptr))
        return 0;
    return static_cast<int>(status);
}

// A header of the final response as text; empty when it is missing or longer than a validator
// or a range can sensibly be.
std::string HeaderOf(HINTERNET request, DWORD kind, const char* name = "") {
    char text[512];
    std::snprintf(text, sizeof text, "%s", name);
    DWORD length = sizeof text;
    if (!HttpQueryInfoA(request, kind, text, &length, nullptr)) return std::string();
    return std::string(text, length);
}

// The first byte of a partial response's "bytes first-last/total"; -1 when it is not one.
std::int64_t RangeStartOf(const std::string& contentRange) {
    constexpr std::string_view unit = "bytes ";
    if (!contentRange.starts_with(unit)) return -1;
    std::int64_t first = -1;
    const char* begin = contentRange.data() + unit.size();
    const char* end = contentRange.data() + contentRange.size();
    const auto [stop, error] = std::from_chars(begin, end, first);
    return error == std::errc() && stop != end && *stop == '-' ? first : -1;
}

// What the server answered besides the body: the status, the validator, and the pause a busy
// server asks for.
void NoteAnswer(HINTERNET request, TransferReply& reply) {
    reply.iStatus = StatusOf(request);
    reply.strValidator = HeaderOf(request, HTTP_QUERY_ETAG);
    if (reply.strValidator.empty())
        reply.strValidator = HeaderOf(request, HTTP_QUERY_LAST_MODIFIED);
    if (reply.iStatus == kHttpTooManyRequests || reply.iStatus == kHttpServiceUnavailable)
        reply.strRetryAfter = HeaderOf(request, HTTP_QUERY_CUSTOM, "Retry-After");
}

// A failed transfer: the reason of the call that failed is kept, unless the user stopped it.
int Failed(const TransferRequest& r, TransferReply& reply) {
    reply.dwError = r.StopAsked() ? 0 : GetLastError();
    return 0;
}

// Opens the handles and sends the request, with extraHeaders (lines ending in a line feed)
// after the two fixed ones; false when any step fails.
bool SendRequest(const TransferRequest& r, const char* agent, const std::string& extraHeaders,
                 OpenHandles& h) {
    if (r.StopAsked()) return false;
    h.internet = InternetOpenA(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!h.internet) return false;

    const bool proxied = r.bUseProxy != 0 && !r.strProxyAddress.empty();
    if (proxied) {
        std::string proxy = r.strProxyAddress + ":" + std::to_string(r.iProxyPort);
        INTERNET_PROXY_INFO info{INTERNET_OPEN_TYPE_PROXY, proxy.c_str(), nullptr};
        InternetSetOptionA(h.internet, INTERNET_OPTION_PROXY, &info, sizeof info);
    }

    h.connection = InternetConnectA(h.internet, r.strServer.c_str(), INTERNET_INVALID_PORT_NUMBER,
                                    nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!h.connection) return false;

    if (r.bUseProxy != 0 && !r.strProxyUser.empty()) {
        InternetSetOptionA(h.connection, INTERNET_OPTION_PROXY_USERNAME,
                           const_cast<char*>(r.strProxyUser.c_str()),
                           static_cast<DWORD>(r.strProxyUser.size()));
        InternetSetOptionA(h.connection, INTERNET_OPTION_PROXY_PASSWORD,
                           const_cast<char*>(r.strProxyPassword.c_str()),
                           static_cast<DWORD>(r.strProxyPassword.size()));
    }

    const std::string referrer = (r.bSecure ? "https://" : "http://") + r.strServer;
    const DWORD flags = INTERNET_FLAG_EXISTING_CONNECT | (r.bSecure ? INTERNET_FLAG_SECURE : 0);
    h.request = HttpOpenRequestA(h.connection, "GET", r.strObject.c_str(), nullptr,
                                 referrer.c_str(), nullptr, flags, 0);
    if (!h.request) return false;

    // The request carries no body, so its length is 0.
    std::string headers = "Content-Type: application/x-www-form-urlencoded\nContent-length: 0";
    if (!extraHeaders.empty()) headers.append("\n").append(extraHeaders);
    return HttpSendRequestA(h.request, headers.c_str(), static_cast<DWORD>(-1),
                            const_cast<char*>(""), 0);
}

} // namespace

int TransferRequest::Transfer(const char* agent, char* buffer, int capacity, int displayTotal,
                              int& receivedSize) const {
    TransferReply reply;
    return Transfer(agent, buffer, capacity, displayTotal, receivedSize, reply);
}

int TransferRequest::Transfer(const char* agent, char* buffer, int capacity, int displayTotal,
                              int& receivedSize, TransferReply& reply) const {
    receivedSize = 0;
    reply = TransferReply();
    if (!buffer || capacity < 1) return 0;

    OpenHandles h;
    if (!SendRequest(*this, agent, std::string(), h)) return Failed(*this, reply);
    NoteAnswer(h.request, reply);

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
        if (StopAsked() || !InternetReadFile(h.request, target, piece, &read))
            return Failed(*this, reply);
        if (read == 0) break;
        if (room <= 0) return 0; // the body goes on past the capacity
        received += static_cast<int>(read);
    }
    buffer[received] = '\0';
    receivedSize = received;
    return 1;
}

int TransferRequest::Stream(const char* agent, const BodyRange& range, BodySink& sink,
                            int displayTotal, TransferReply& reply) const {
    reply = TransferReply();
    std::string extraHeaders;
    if (range.iFrom > 0) {
        extraHeaders = "Range: bytes=" + std::to_string(range.iFrom) + "-";
        if (!range.strValidator.empty()) extraHeaders += "\nIf-Range: " + range.strValidator;
    }
    OpenHandles h;
    if (!SendRequest(*this, agent, extraHeaders, h)) return Failed(*this, reply);
    NoteAnswer(h.request, reply);

    // Only the rest asked for, or the whole object, is the object's body.
    std::int64_t from = 0;
    if (reply.iStatus == kHttpPartialContent && range.iFrom > 0 &&
        RangeStartOf(HeaderOf(h.request, HTTP_QUERY_CUSTOM, "Content-Range")) == range.iFrom)
        from = range.iFrom;
    else if (reply.iStatus != kHttpOk)
        return 0;
    reply.bObject = true;
    if (from > range.iLimit || !sink.Begin(from, reply)) return 0;

    // Pieces of 100 bytes gather in the fixed buffer, which goes to the sink whenever the next
    // piece might not fit, and at the end.
    const std::unique_ptr<char[]> staged(new (std::nothrow) char[kStreamPiece]);
    if (!staged) return 0;
    std::size_t filled = 0;
    std::int64_t received = from;
    for (;;) {
        DispatchWaitingMessages();
        if (pProgressText)
            PublishProgress(*pProgressText,
                            static_cast<int>(std::min<std::int64_t>(received, INT_MAX)),
                            displayTotal);
        DWORD read = 0;
        if (StopAsked()) return 0; // what arrived stays unflushed: nothing more is written
        if (!InternetReadFile(h.request, staged.get() + filled, kReadPiece, &read)) {
            Failed(*this, reply);
            // What arrived before the connection failed is the object's all the same: a later
            // try goes on behind it.
            if (filled > 0) sink.Take(staged.get(), filled);
            return 0;
        }
        if (read == 0) break;
        received += read;
        if (received > range.iLimit) return 0;
        filled += read;
        if (kStreamPiece - filled < kReadPiece) {
            if (!sink.Take(staged.get(), filled)) return 0;
            filled = 0;
        }
    }
    return filled == 0 || sink.Take(staged.get(), filled) ? 1 : 0;
}
