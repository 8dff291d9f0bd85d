/*
 * Sends one UDP request and waits for its answer. SetServer and SetRequest store the address and
 * text that Query sends, so both come first. Query opens a socket for that one exchange and closes
 * it before it returns.
 */
#include "update/locator_client.h"

#include <chrono>
#include <cstring>

LocatorClient::LocatorClient() {
    WSADATA data;
    // WSACleanup may only balance a WSAStartup that succeeded, so the destructor needs this
    // result.
    m_bSocketsStarted = WSAStartup(MAKEWORD(2, 0), &data) == 0;
}

LocatorClient::~LocatorClient() {
    if (m_bSocketsStarted) WSACleanup();
}

bool LocatorClient::SetServer(const char* host, int port) {
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<u_short>(port));
    server.sin_addr.s_addr = inet_addr(host);
    // INADDR_NONE means the text is no dotted address; only then is it looked up as a name, which
    // can block.
    if (server.sin_addr.s_addr == INADDR_NONE) {
        hostent* entry = gethostbyname(host);
        if (!entry || !entry->h_addr_list[0]) return false;
        std::size_t length = static_cast<std::size_t>(entry->h_length);
        if (length > sizeof server.sin_addr) length = sizeof server.sin_addr;
        std::memcpy(&server.sin_addr, entry->h_addr_list[0], length);
    }
    m_server = server;
    return true;
}

void LocatorClient::SetRequest(const char* text) {
    std::strncpy(m_szRequest, text, sizeof m_szRequest - 1);
    // strncpy writes no zero when the text fills the space, and strlen below needs one.
    m_szRequest[sizeof m_szRequest - 1] = '\0';
    m_iRequestLength = static_cast<int>(std::strlen(m_szRequest));
}

bool LocatorClient::Query(char* reply, int capacity, int waitMs, BYTE requestCode) {
    if (capacity < 1) return false;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET) return false;

    char datagram[1 + sizeof m_szRequest];
    datagram[0] = static_cast<char>(requestCode);
    std::memcpy(datagram + 1, m_szRequest, static_cast<std::size_t>(m_iRequestLength));
    // The length counts the code byte and the text without its zero: 24 characters go out as 25
    // bytes.
    if (sendto(s, datagram, m_iRequestLength + 1, 0, reinterpret_cast<const sockaddr*>(&m_server),
               sizeof m_server) == SOCKET_ERROR) {
        closesocket(s);
        return false;
    }

    // One wait for the whole exchange. A datagram from anyone but the server, whatever its
    // size, is dropped and the wait goes on for the time that is left, so a stray sender can
    // neither plant a URL nor cut the wait short.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    char received[kReplyCapacity];
    int length = SOCKET_ERROR;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        // The wait is rebuilt each round because the time left shrinks; 2,500,000 microseconds
        // become 2 seconds and 500,000 microseconds.
        timeval wait{static_cast<LONG>(left.count() / 1000000),
                     static_cast<LONG>(left.count() % 1000000)};
        fd_set readable;
        fd_set exceptional;
        FD_ZERO(&readable);
        FD_ZERO(&exceptional);
        FD_SET(s, &readable);
        FD_SET(s, &exceptional);
        // Zero is a timeout and a negative value an error; length is still SOCKET_ERROR, so both
        // end in false.
        if (select(0, &readable, nullptr, &exceptional, &wait) <= 0) break;

        sockaddr_in sender{};
        int sender_length = sizeof sender;
        length = recvfrom(s, received, sizeof received, 0, reinterpret_cast<sockaddr*>(&sender),
                          &sender_length);
        // WSAEMSGSIZE only means the datagram was larger than the buffer, so the sender check
        // below still decides whether to go on waiting.
        if (length == SOCKET_ERROR && WSAGetLastError() != WSAEMSGSIZE) break;
        // The server's answer, or from the server a datagram too long to be one: either ends
        // the wait.
        if (sender.sin_addr.s_addr == m_server.sin_addr.s_addr &&
            sender.sin_port == m_server.sin_port)
            break;
        // Without this reset, a timeout in the next round would pass the stranger's bytes on as
        // the answer.
        length = SOCKET_ERROR;
    }
    closesocket(s);
    if (length == SOCKET_ERROR) return false;

    // One byte is kept for the zero: with a capacity of 2,048, a 2,048-byte answer loses its last
    // byte.
    if (length > capacity - 1) length = capacity - 1;
    std::memcpy(reply, received, static_cast<std::size_t>(length));
    reply[length] = '\0';
    return true;
}
