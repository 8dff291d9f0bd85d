// Plain IPv4 UDP sockets and name lookup for the Winsock surface. This header includes no
// system header, so the Winsock names and the C library's socket names never meet.
#pragma once

#include "outcome.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::net {

enum class NetError {
    none,
    not_started,      // no counted start-up is in force
    not_socket,       // the handle is not an open socket
    message_too_long, // a datagram did not fit; the buffer holds its first bytes
    host_not_found,
    invalid_argument,
    unsupported,
    failed,
};

// An IPv4 address and port, both in network byte order.
struct Ipv4Endpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};

// Counted start-up of the sockets service, process-wide.
void start_sockets();
bool stop_sockets(); // false when nothing was started
bool sockets_started();

// A UDP socket's descriptor.
Outcome<int, NetError> open_udp_socket();
NetError close_socket(int fd);

// The number of bytes sent.
Outcome<std::size_t, NetError> send_datagram(int fd, const void* data, std::size_t length,
                                             const Ipv4Endpoint& to);

// A datagram received: its length and its sender. One longer than the buffer fills it and
// fails with message_too_long, the rest of it gone; its sender is named all the same.
struct Datagram {
    std::size_t length = 0;
    Ipv4Endpoint from;
};
Outcome<Datagram, NetError> receive_datagram(int fd, void* buffer, std::size_t capacity);

// Waits until a socket of a set is ready or the time-out passes (negative: no limit). Each
// set is reduced to its ready sockets. The value is the number of ready entries, 0 on
// time-out.
struct SocketSets {
    std::vector<int> readable;
    std::vector<int> writable;
    std::vector<int> exceptional;
};
Outcome<int, NetError> wait_sockets(SocketSets& sets, long long timeout_us);

// A dotted IPv4 address (the classic forms: a.b.c.d, a.b.c, a.b, a, each part decimal, octal
// or hex) in network order; false when the text is not one.
bool parse_ipv4(const char* text, std::uint32_t& address);

// The IPv4 addresses of a host name, in network order, first the preferred one.
struct HostAddresses {
    std::string canonical_name;
    std::vector<std::uint32_t> addresses;
};
Outcome<HostAddresses, NetError> resolve_ipv4(const char* name);

std::uint16_t to_network_order(std::uint16_t value);
std::uint16_t from_network_order(std::uint16_t value);

} // namespace plat::net
