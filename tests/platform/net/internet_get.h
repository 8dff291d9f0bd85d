// One GET through the WinINet surface for the surface's own tests, with short time-outs and
// its handles closed on destruction.
#pragma once

#include "win32/wininet.h"

#include <string>
#include <vector>

namespace tlg::test {

constexpr DWORD kShortTimeoutMs = 400;

class Get {
public:
    // Direct to server, or through proxy ("host:port") when one is given.
    explicit Get(const std::string& server, const char* object = "/file",
                 const char* headers = nullptr, const std::string& proxy = "") {
        m_internet = proxy.empty() ? InternetOpenA("TovoHTTP 1.0", INTERNET_OPEN_TYPE_DIRECT,
                                                   nullptr, nullptr, 0)
                                   : InternetOpenA("TovoHTTP 1.0", INTERNET_OPEN_TYPE_PROXY,
                                                   proxy.c_str(), nullptr, 0);
        DWORD timeout = kShortTimeoutMs;
        InternetSetOptionA(m_internet, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
        InternetSetOptionA(m_internet, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
        m_connection = InternetConnectA(m_internet, server.c_str(), 0, nullptr, nullptr,
                                        INTERNET_SERVICE_HTTP, 0, 0);
        m_request = HttpOpenRequestA(m_connection, "GET", object, nullptr,
                                     ("http://" + server).c_str(), nullptr, 0, 0);
        m_sent = HttpSendRequestA(m_request, headers, static_cast<DWORD>(-1), nullptr, 0);
        m_sendError = m_sent ? 0 : GetLastError();
    }
    ~Get() {
        InternetCloseHandle(m_request);
        InternetCloseHandle(m_connection);
        InternetCloseHandle(m_internet);
    }
    Get(const Get&) = delete;
    Get& operator=(const Get&) = delete;

    bool Sent() const { return m_sent; }
    HINTERNET Request() const { return m_request; }
    DWORD SendError() const { return m_sendError; }
    // Sizes of successive reads of `piece` bytes until one delivers 0 or fails (-1).
    std::vector<long> ReadAll(DWORD piece, std::string& body, DWORD* error = nullptr) {
        std::vector<long> sizes;
        for (;;) {
            char buffer[65536];
            DWORD read = 0;
            if (!InternetReadFile(m_request, buffer, piece, &read)) {
                if (error) *error = GetLastError();
                sizes.push_back(-1);
                return sizes;
            }
            sizes.push_back(static_cast<long>(read));
            body.append(buffer, read);
            if (read == 0) return sizes;
        }
    }

private:
    HINTERNET m_internet, m_connection, m_request;
    bool m_sent;
    DWORD m_sendError;
};

} // namespace tlg::test
