/*
 * Opens, uses, waits on and closes IPv4 UDP descriptors through the POSIX calls and looks up host
 * names, reporting failures as NetError values so that callers need not read errno. A process-wide
 * start count gates open_udp_socket alone; sending, receiving, waiting and closing act on whatever
 * descriptor they are given, so a caller that wants them refused before start-up checks
 * sockets_started itself. Addresses and ports stay in network byte order throughout, from lookup
 * to send and from receive back to the caller.
 */
#include "net/udp_socket.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat::net {
namespace {

std::atomic<int> start_count{0};

// Must be given errno before another library call can overwrite it. Codes without a case of their
// own, such as ECONNREFUSED, come out as failed.
NetError error_from_errno(int err) {
    switch (err) {
    case EBADF:
    case ENOTSOCK:
        return NetError::not_socket;
    case EINVAL:
    case EFAULT:
    case EDESTADDRREQ:
        return NetError::invalid_argument;
    case EAFNOSUPPORT:
        return NetError::unsupported;
    case EMSGSIZE:
        return NetError::message_too_long;
    default:
        return NetError::failed;
    }
}

sockaddr_in to_sockaddr(const Ipv4Endpoint& endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Copied without htons because the endpoint already holds network order; converting here would
    // swap the bytes a second time on a little-endian machine.
    address.sin_port = endpoint.port;
    address.sin_addr.s_addr = endpoint.address;
    return address;
}

} // namespace

void start_sockets() {
    start_count.fetch_add(1);
}

bool stop_sockets() {
    int count = start_count.load();
    // A plain decrement could take the count below zero when two threads stop at once. A failed
    // exchange reloads count, so with a count of 1 one thread wins and the other sees 0 and
    // returns false.
    while (count > 0) {
        if (start_count.compare_exchange_weak(count, count - 1)) return true;
    }
    return false;
}

bool sockets_started() {
    return start_count.load() > 0;
}

Outcome<int, NetError> open_udp_socket() {
    if (!sockets_started()) return {-1, NetError::not_started};
    // SOCK_CLOEXEC is set in the same call, so no other thread can fork and exec in between and
    // pass the descriptor on to the new program.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {-1, error_from_errno(errno)};
    return {fd};
}

NetError close_socket(int fd) {
    if (fd < 0 || ::close(fd) != 0) return NetError::not_socket;
    return NetError::none;
}

Outcome<std::size_t, NetError> send_datagram(int fd, const void* data, std::size_t length,
                                             const Ipv4Endpoint& to) {
    sockaddr_in address = to_sockaddr(to);
    ssize_t sent;
    do {
        sent = ::sendto(fd, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address),
                        sizeof address);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) return {0, error_from_errno(errno)};
    return {static_cast<std::size_t>(sent)};
}

Outcome<Datagram, NetError> receive_datagram(int fd, void* buffer, std::size_t capacity) {
    sockaddr_in address{};
    socklen_t address_length = sizeof address;
    ssize_t received;
    do {
        // MSG_TRUNC makes the result the datagram's full length, so a cut one shows.
        received = ::recvfrom(fd, buffer, capacity, MSG_TRUNC,
                              reinterpret_cast<sockaddr*>(&address), &address_length);
    } while (received < 0 && errno == EINTR);
    if (received < 0) return {{}, error_from_errno(errno)};
    // With a capacity of 512, a datagram of 1500 bytes gives received 1500; the test below then
    // cuts length to 512, the bytes really in the buffer, and reports message_too_long along with
    // the sender.
    Datagram datagram{static_cast<std::size_t>(received),
                      {address.sin_addr.s_addr, address.sin_port}};
    if (datagram.length > capacity) {
        datagram.length = capacity;
        return {datagram, NetError::message_too_long};
    }
    return {datagram};
}

Outcome<int, NetError> wait_sockets(SocketSets& sets, long long timeout_us) {
    std::vector<pollfd> polled;
    // The three sets are laid end to end in one array. The prune calls below walk it with a single
    // running index, so they must keep this same order.
    auto add = [&](const std::vector<int>& fds, short events) {
        for (int fd : fds)
            polled.push_back({fd, events, 0});
    };
    add(sets.readable, POLLIN);
    add(sets.writable, POLLOUT);
    add(sets.exceptional, POLLPRI);
    if (polled.empty()) return {-1, NetError::invalid_argument};

    using Clock = std::chrono::steady_clock;
    // For a negative time-out this deadline is meaningless and is not used. Otherwise it stays
    // fixed, so waits restarted after signals do not add up to more than the time asked for.
    const auto deadline = Clock::now() + std::chrono::microseconds(timeout_us);
    int ready;
    for (;;) {
        timespec wait{};
        timespec* wait_ptr = nullptr;
        if (timeout_us >= 0) {
            auto left =
                std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
            // ppoll rejects a negative time with EINVAL, so a deadline already passed becomes a
            // zero wait that still checks the sockets once.
            if (left.count() < 0) left = std::chrono::nanoseconds(0);
            // For example, 2500000 microseconds left are 2500000000 ns, split into 2 s and
            // 500000000 ns.
            wait.tv_sec = static_cast<time_t>(left.count() / 1000000000);
            wait.tv_nsec = static_cast<long>(left.count() % 1000000000);
            wait_ptr = &wait;
        }
        ready = ::ppoll(polled.data(), polled.size(), wait_ptr, nullptr);
        if (ready >= 0 || errno != EINTR) break;
    }
    if (ready < 0) return {-1, error_from_errno(errno)};
    // One bad descriptor fails the whole wait, and this runs before pruning so that the caller's
    // sets are still as they were.
    for (const pollfd& p : polled) {
        if (p.revents & POLLNVAL) return {-1, NetError::not_socket};
    }

    // Keep only the ready entries of each set, in their order.
    std::size_t index = 0;
    int total = 0;
    auto prune = [&](std::vector<int>& fds, short ready_events) {
        std::vector<int> kept;
        for (int fd : fds) {
            if (polled[index++].revents & ready_events) kept.push_back(fd);
        }
        total += static_cast<int>(kept.size());
        fds = std::move(kept);
    };
    // POLLHUP and POLLERR are reported without being asked for. They count as ready so that the
    // caller goes on to read or write and meets the error there.
    prune(sets.readable, POLLIN | POLLHUP | POLLERR);
    prune(sets.writable, POLLOUT | POLLERR);
    prune(sets.exceptional, POLLPRI);
    // A socket ready in two sets is counted twice.
    return {total};
}

bool parse_ipv4(const char* text, std::uint32_t& address) {
    in_addr parsed{};
    if (!text || ::inet_aton(text, &parsed) == 0) return false;
    address = parsed.s_addr;
    return true;
}

Outcome<HostAddresses, NetError> resolve_ipv4(const char* name) {
    if (!name) return {{}, NetError::invalid_argument};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo repeats each address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        return {{}, NetError::host_not_found};
    HostAddresses result;
    // Only the first entry carries the canonical name; the name asked for stands in when there is
    // none.
    result.canonical_name = found->ai_canonname ? found->ai_canonname : name;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family != AF_INET) continue;
        std::uint32_t address = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
        // The linear search keeps the resolver's order, which a sorted set would lose.
        bool seen = false;
        for (std::uint32_t known : result.addresses)
            seen = seen || known == address;
        if (!seen) result.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    if (result.addresses.empty()) return {{}, NetError::host_not_found};
    return {std::move(result)};
}

std::uint16_t to_network_order(std::uint16_t value) {
    return htons(value);
}
std::uint16_t from_network_order(std::uint16_t value) {
    return ntohs(value);
}

} // namespace plat::net
