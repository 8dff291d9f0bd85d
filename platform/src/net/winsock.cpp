// The Winsock surface over plat::net. This unit sees only the Winsock declarations, never the
// C library's socket headers.
#include "win32/winsock.h"

#include <cstring>
#include <string>
#include <vector>

#include "net/udp_socket.h"

namespace {

using plat::net::NetError;

// The numbers returned here are what WSAGetLastError later hands to the program. As in
// wininet_error, the value after the switch covers anything outside the enumeration.
int winsock_error(NetError error) {
    switch (error) {
    case NetError::none:
        return 0;
    case NetError::not_started:
        return WSANOTINITIALISED;
    case NetError::not_socket:
        return WSAENOTSOCK;
    case NetError::message_too_long:
        return WSAEMSGSIZE;
    case NetError::host_not_found:
        return WSAHOST_NOT_FOUND;
    case NetError::invalid_argument:
        return WSAEINVAL;
    case NetError::unsupported:
        return WSAEAFNOSUPPORT;
    case NetError::failed:
        return WSAENETDOWN;
    }
    return WSAENETDOWN;
}

// Winsock errors go into the same per-thread slot as GetLastError, from which WSAGetLastError
// reads them. Returning SOCKET_ERROR lets callers write the failure as one return statement.
int fail(int code) {
    SetLastError(static_cast<DWORD>(code));
    return SOCKET_ERROR;
}

int fail(NetError error) {
    return fail(winsock_error(error));
}

// SOCKET is unsigned, so INVALID_SOCKET, with all bits set, is above the largest int and becomes
// -1, which close_socket refuses without a system call.
int descriptor(SOCKET s) {
    return s > static_cast<SOCKET>(0x7FFFFFFF) ? -1 : static_cast<int>(s);
}

std::vector<int> descriptors(const fd_set* set) {
    std::vector<int> fds;
    if (set) {
        // The count comes from the caller, so it is also bounded by the array's size. A null set
        // gives an empty list, which adds nothing to the wait.
        for (UINT i = 0; i < set->fd_count && i < FD_SETSIZE; ++i)
            fds.push_back(descriptor(set->fd_array[i]));
    }
    return fds;
}

// No bound is needed on writing: ready is what wait_sockets kept of the list descriptors made from
// this same set, so it cannot be longer than the array.
void keep_ready(fd_set* set, const std::vector<int>& ready) {
    if (!set) return;
    set->fd_count = 0;
    for (int fd : ready)
        set->fd_array[set->fd_count++] = static_cast<SOCKET>(fd);
}

// gethostbyname's answer belongs to the calling thread until its next call.
struct HostEntryStorage {
    hostent entry{};
    std::string name;
    std::vector<ULONG> addresses;
    std::vector<char*> address_list;
    char* no_aliases[1] = {nullptr};
};
thread_local HostEntryStorage host_storage;

} // namespace

int WSAStartup(WORD versionRequested, LPWSADATA data) {
    // Errors are returned directly rather than through fail, since a program cannot rely on
    // WSAGetLastError before start-up has succeeded.
    if (!data) return WSAEFAULT;
    if (LOBYTE(versionRequested) < 1) return WSAVERNOTSUPPORTED;
    std::memset(data, 0, sizeof *data);
    // Version 2.2 at most, as Winsock 2 answers.
    bool above = LOBYTE(versionRequested) > 2 ||
                 (LOBYTE(versionRequested) == 2 && (versionRequested >> 8) > 2);
    // The low byte is the major version and the high byte the minor. A request for 2.3 is above
    // and gets 2.2; a request for 1.1 is answered with 1.1.
    data->wVersion = above ? MAKEWORD(2, 2) : versionRequested;
    data->wHighVersion = MAKEWORD(2, 2);
    std::strcpy(data->szDescription, "WinSock 2.0");
    std::strcpy(data->szSystemStatus, "Running");
    data->iMaxUdpDg = 65467;
    // Counted only once the checks have passed, so a refused start-up needs no matching
    // WSACleanup.
    plat::net::start_sockets();
    return 0;
}

int WSACleanup() {
    if (!plat::net::stop_sockets()) return fail(WSANOTINITIALISED);
    return 0;
}

int WSAGetLastError() {
    return static_cast<int>(GetLastError());
}

int WSAFDIsSet(SOCKET s, fd_set* set) {
    if (!set) return 0;
    for (UINT i = 0; i < set->fd_count && i < FD_SETSIZE; ++i) {
        if (set->fd_array[i] == s) return 1;
    }
    return 0;
}

SOCKET socket(int af, int type, int protocol) {
    if (!plat::net::sockets_started()) {
        fail(WSANOTINITIALISED);
        return INVALID_SOCKET;
    }
    // Only IPv4 datagram sockets are offered. The protocol is checked but not passed on, as
    // open_udp_socket makes the same socket for both accepted values.
    if (af != AF_INET || type != SOCK_DGRAM || (protocol != 0 && protocol != 17)) {
        fail(WSAEAFNOSUPPORT);
        return INVALID_SOCKET;
    }
    const auto opened = plat::net::open_udp_socket();
    if (!opened.ok()) {
        fail(opened.error);
        return INVALID_SOCKET;
    }
    return static_cast<SOCKET>(opened.value);
}

int closesocket(SOCKET s) {
    if (const NetError error = plat::net::close_socket(descriptor(s)); error != NetError::none)
        return fail(error);
    return 0;
}

int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen) {
    if (!plat::net::sockets_started()) return fail(WSANOTINITIALISED);
    if (len < 0 || (len > 0 && !buf) || flags != 0) return fail(WSAEINVAL);
    if (!to || tolen < static_cast<int>(sizeof(sockaddr_in))) return fail(WSAEFAULT);
    // Copied into a local of the right type, so the caller's generic sockaddr needs neither the
    // alignment nor the type of a sockaddr_in.
    sockaddr_in target;
    std::memcpy(&target, to, sizeof target);
    if (target.sin_family != AF_INET) return fail(WSAEAFNOSUPPORT);
    plat::net::Ipv4Endpoint endpoint{target.sin_addr.s_addr, target.sin_port};
    const auto sent =
        plat::net::send_datagram(descriptor(s), buf, static_cast<std::size_t>(len), endpoint);
    if (!sent.ok()) return fail(sent.error);
    return static_cast<int>(sent.value);
}

int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
    if (!plat::net::sockets_started()) return fail(WSANOTINITIALISED);
    if (len < 0 || (len > 0 && !buf) || flags != 0) return fail(WSAEINVAL);
    // The sender's address is optional, but a caller that asks for it must give room for all of
    // it. This is checked before receiving, as failing afterwards would lose the datagram.
    if (from && (!fromlen || *fromlen < static_cast<int>(sizeof(sockaddr_in))))
        return fail(WSAEFAULT);
    const auto received =
        plat::net::receive_datagram(descriptor(s), buf, static_cast<std::size_t>(len));
    // A datagram too long for the buffer still names its sender.
    if (!received.ok() && received.error != NetError::message_too_long) return fail(received.error);
    if (from) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = received.value.from.port;
        address.sin_addr.s_addr = received.value.from.address;
        std::memcpy(from, &address, sizeof address);
        *fromlen = sizeof address;
    }
    if (!received.ok()) return fail(received.error);
    return static_cast<int>(received.value.length);
}

// The first parameter is ignored: the sets carry their own counts.
int select(int, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout) {
    if (!plat::net::sockets_started()) return fail(WSANOTINITIALISED);
    plat::net::SocketSets sets{descriptors(readfds), descriptors(writefds), descriptors(exceptfds)};
    // A null timeout leaves -1, which waits without limit, while a zero timeout polls once. One
    // second and 500000 microseconds give 1500000.
    long long timeout_us = -1;
    if (timeout) {
        if (timeout->tv_sec < 0 || timeout->tv_usec < 0) return fail(WSAEINVAL);
        timeout_us = static_cast<long long>(timeout->tv_sec) * 1000000 + timeout->tv_usec;
    }
    const auto ready = plat::net::wait_sockets(sets, timeout_us);
    if (!ready.ok()) return fail(ready.error);
    // The caller's sets are rewritten only after success. On time-out all three come back empty
    // and the result is 0.
    keep_ready(readfds, sets.readable);
    keep_ready(writefds, sets.writable);
    keep_ready(exceptfds, sets.exceptional);
    return ready.value;
}

ULONG inet_addr(const char* cp) {
    std::uint32_t address = 0;
    if (!plat::net::parse_ipv4(cp, address)) return INADDR_NONE;
    return address;
}

hostent* gethostbyname(const char* name) {
    auto resolved = plat::net::resolve_ipv4(name);
    if (!resolved.ok()) {
        SetLastError(static_cast<DWORD>(winsock_error(resolved.error)));
        return nullptr;
    }
    const plat::net::HostAddresses& found = resolved.value;
    HostEntryStorage& storage = host_storage;
    storage.name = found.canonical_name;
    storage.addresses.assign(found.addresses.begin(), found.addresses.end());
    storage.address_list.clear();
    // Pointers are taken only after the address vector is complete, because growing it could move
    // the elements and leave earlier pointers dangling.
    for (ULONG& address : storage.addresses)
        storage.address_list.push_back(reinterpret_cast<char*>(&address));
    // Callers walk the list until a null pointer, so this entry ends it.
    storage.address_list.push_back(nullptr);
    storage.entry.h_name = storage.name.data();
    storage.entry.h_aliases = storage.no_aliases;
    storage.entry.h_addrtype = AF_INET;
    storage.entry.h_length = sizeof(ULONG);
    storage.entry.h_addr_list = storage.address_list.data();
    return &storage.entry;
}

// Goes through plat::net because the C library's own conversion is declared in headers kept out of
// this unit. On a little-endian machine 0x1234 becomes 0x3412.
u_short htons(u_short hostshort) {
    return plat::net::to_network_order(hostshort);
}
u_short ntohs(u_short netshort) {
    return plat::net::from_network_order(netshort);
}
