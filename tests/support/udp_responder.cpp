/*
 * Receives datagrams on one background thread, records each and sends back the fixed texts it was
 * given. The record is made before anything is sent, so a client that has its answer finds its
 * request in Received(). The mutex guards that record, and an atomic flag ends the thread.
 */
#include "tests/support/udp_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tlg::test {
namespace {

sockaddr_in endpoint(const std::string& address, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    return a;
}

} // namespace

UdpResponder::UdpResponder(const std::string& address, std::string answer, std::string stranger)
    : m_address(address), m_answer(std::move(answer)), m_stranger(std::move(stranger)) {
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = endpoint(address, 0);
    if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error("cannot bind a UDP socket on " + address);
    socklen_t length = sizeof a;
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &length);
    m_port = ntohs(a.sin_port);
    // Started last, since Serve uses the bound socket at once.
    m_thread = std::thread([this] { Serve(); });
}

UdpResponder::~UdpResponder() {
    // Set before the join: an idle thread wakes from poll every 20 ms to look at it, so the join
    // is short.
    m_stop = true;
    m_thread.join();
    close(m_socket);
}

std::vector<std::string> UdpResponder::Received() {
    std::lock_guard lock(m_mutex);
    return m_received;
}

void UdpResponder::Serve() {
    while (!m_stop) {
        pollfd p{m_socket, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        // Larger than the biggest UDP payload over IPv4, 65507 bytes, so no datagram is cut off.
        char buffer[65536];
        sockaddr_in from{};
        socklen_t from_length = sizeof from;
        ssize_t n = recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                             &from_length);
        // A count of 0 is an empty datagram, which is recorded and answered like the others.
        if (n < 0) continue;
        {
            std::lock_guard lock(m_mutex);
            m_received.emplace_back(buffer, static_cast<std::size_t>(n));
        }
        if (!m_stranger.empty()) {
            int other = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            // Port 0 gives this socket a source port other than m_port, by which the requester can
            // tell the stranger from the real peer.
            sockaddr_in here = endpoint(m_address, 0);
            bind(other, reinterpret_cast<sockaddr*>(&here), sizeof here);
            sendto(other, m_stranger.data(), m_stranger.size(), 0,
                   reinterpret_cast<sockaddr*>(&from), from_length);
            close(other);
            // The 20 ms pause lets the stranger's text arrive ahead of the answer.
            usleep(20000);
        }
        if (!m_answer.empty())
            sendto(m_socket, m_answer.data(), m_answer.size(), 0,
                   reinterpret_cast<sockaddr*>(&from), from_length);
    }
}

} // namespace tlg::test
