// One blocking HTTP GET of one object into the caller's buffer, direct or through the
// configured proxy, publishing its progress as it reads.
#pragma once

#include <string>

#include "update/shared_text.h"

struct TransferRequest {
    std::string strServer; // host name or dotted address, optionally ":port"
    int bSecure = 0;       // non-zero: https, the server's certificate checked
    int bUseProxy = 0;
    std::string strProxyAddress;
    std::string strProxyUser; // empty: no proxy credentials are given
    std::string strProxyPassword;
    int iProxyPort = 0;
    std::string strObject;               // object path as it goes to the request call
    SharedText* pProgressText = nullptr; // receives "received:displayTotal" before every read

    // Fetches strObject from strServer into buffer: the body from the first byte on and a zero
    // byte behind it. 1 when the whole body arrived and fits (capacity - 1 bytes at most), with
    // receivedSize its length; 0 when the request cannot be made or sent, a read fails
    // (connection lost, body stalled) or the body does not fit. On 0, receivedSize is 0 and
    // nothing was stored past the buffer's capacity. displayTotal only goes into the progress
    // text. The calling thread's window messages are dispatched before every read.
    int Transfer(const char* agent, char* buffer, int capacity, int displayTotal,
                 int& receivedSize) const;
};
