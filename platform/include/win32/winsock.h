// Windows Sockets 2: the names the UDP locator exchange uses, with Winsock's own types and
// semantics (SOCKET handles, fd_set as a counted array, select ignoring its first argument).
#pragma once

// The C library declares its own select, fd_set and timeval in nearly every C++ translation
// unit (through <cstdlib>). Bringing them in first lets the Winsock names below take over
// those spellings for the rest of the unit whatever the include order.
#include <cstdlib>

#include "win32/base.h"

using SOCKET = UINT_PTR;
using u_short = unsigned short;

constexpr SOCKET INVALID_SOCKET = ~SOCKET(0);
constexpr int SOCKET_ERROR = -1;

constexpr int AF_INET = 2;
constexpr int SOCK_STREAM = 1;
constexpr int SOCK_DGRAM = 2;
constexpr ULONG INADDR_ANY = 0;
constexpr ULONG INADDR_NONE = 0xFFFFFFFF;

constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSAVERNOTSUPPORTED = 10092;

constexpr WORD MAKEWORD(BYTE lo, BYTE hi) {
    return WORD(lo | (WORD(hi) << 8));
}

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

// An IPv4 address in network byte order.
struct in_addr {
    ULONG s_addr;
};

struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    short sin_family;
    u_short sin_port; // network byte order
    in_addr sin_addr;
    char sin_zero[8];
};

// The entry gethostbyname answers with; it belongs to the calling thread and stays valid
// until that thread's next call.
struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};

// Winsock's descriptor set: a count and the sockets themselves.
#undef FD_SETSIZE
#define FD_SETSIZE 64
struct WinsockFdSet {
    UINT fd_count;
    SOCKET fd_array[FD_SETSIZE];
};
struct WinsockTimeval {
    LONG tv_sec;
    LONG tv_usec;
};
#define fd_set WinsockFdSet
#define timeval WinsockTimeval

int WSAFDIsSet(SOCKET s, fd_set* set);

#undef FD_ZERO
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#define FD_ZERO(set) (((fd_set*)(set))->fd_count = 0)
#define FD_SET(s, set)                                                                             \
    do {                                                                                           \
        fd_set* tlg_set_ = (set);                                                                  \
        UINT tlg_i_ = 0;                                                                           \
        while (tlg_i_ < tlg_set_->fd_count && tlg_set_->fd_array[tlg_i_] != (SOCKET)(s))           \
            ++tlg_i_;                                                                              \
        if (tlg_i_ == tlg_set_->fd_count && tlg_set_->fd_count < FD_SETSIZE)                       \
            tlg_set_->fd_array[tlg_set_->fd_count++] = (SOCKET)(s);                                \
    } while (0)
#define FD_ISSET(s, set) WSAFDIsSet((SOCKET)(s), (fd_set*)(set))

// Start-ups are counted per process: every successful WSAStartup needs one WSACleanup, and
// sockets can be made only while the count is above zero.
int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();
int WSAGetLastError();

SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen);
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);
// The first argument is ignored, as Winsock does. On return each set holds only its ready
// sockets; the result is their total, 0 on time-out, SOCKET_ERROR on failure. A null
// time-out waits without limit.
int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout);

ULONG inet_addr(const char* cp);
hostent* gethostbyname(const char* name);
u_short htons(u_short hostshort);
u_short ntohs(u_short netshort);
