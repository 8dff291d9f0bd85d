// One UDP exchange with the locator service: one request datagram out, one answer back.
#pragma once

#include "win32/winsock.h"

class LocatorClient {
public:
    static constexpr int kReplyCapacity = 2048;

    // Starts Windows Sockets for the client's lifetime; the request text starts empty.
    LocatorClient();
    ~LocatorClient();
    LocatorClient(const LocatorClient&) = delete;
    LocatorClient& operator=(const LocatorClient&) = delete;

    // Resolves the host (a dotted address or a name) and keeps it as the server. False when
    // the name has no address; the server kept before stays.
    bool SetServer(const char* host, int port);

    // The request text, cut to 127 characters; all of it is sent.
    void SetRequest(const char* text);

    // Sends the request code and the request text once and waits up to waitMs for one answer
    // from the server. True with the answer in reply (at most capacity - 1 bytes) and a zero
    // byte behind it. Datagrams from any other sender are ignored.
    bool Query(char* reply, int capacity, int waitMs, BYTE requestCode);

    char* Reply() { return m_reply; }

private:
    sockaddr_in m_server{};
    char m_szRequest[128] = {};
    int m_iRequestLength = 0;
    char m_reply[kReplyCapacity] = {};
    bool m_bSocketsStarted = false;
};
