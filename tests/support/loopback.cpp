/*
 * Finds a free TCP port and waits until a server accepts connections, both on an IPv4 address
 * given as text. Endpoint turns that text and a port into the socket address both functions use,
 * and throws if the text is no such address.
 */
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tlg::test {
namespace {

sockaddr_in Endpoint(const std::string& address, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + address);
    return a;
}

} // namespace

int FreeTcpPort(const std::string& address) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel choose; getsockname then reads the chosen port back into a.
    sockaddr_in a = Endpoint(address, 0);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        throw std::runtime_error("cannot bind on " + address);
    }
    socklen_t length = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    close(s);
    return ntohs(a.sin_port);
}

bool WaitForTcpPort(const std::string& address, int port, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    sockaddr_in a = Endpoint(address, port);
    while (std::chrono::steady_clock::now() < deadline) {
        // Each attempt takes a new socket, since one whose connect failed cannot portably be used
        // again.
        int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(s);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace tlg::test
