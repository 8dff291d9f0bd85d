/*
 * Serves canned HTTP answers on a loopback port from one background thread. The constructor binds
 * a free port and starts the thread, which reads a request head, counts its path and sends what
 * the handler returns. The counts are shared with the test's thread under a mutex. Shutting down
 * the listening socket is what ends the thread.
 */
#include "tests/update/counting_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tlg::test {

CountingHttpServer::CountingHttpServer(const std::string& address, Handler handler)
    : m_address(address), m_handler(std::move(handler)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one. getsockname then writes the chosen port
    // into the same structure, in network byte order.
    sockaddr_in where{};
    where.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
    socklen_t size = sizeof where;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&where), &size) != 0)
        throw std::runtime_error("cannot listen on " + address);
    m_port = ntohs(where.sin_port);
    // Started last, when the listener and the port are in place.
    m_thread = std::thread([this] { Serve(); });
}

// The shutdown makes the waiting accept fail, and Serve returns on that.
CountingHttpServer::~CountingHttpServer() {
    ::shutdown(m_listener, SHUT_RDWR);
    // Joined before the close, so that the thread never uses a descriptor number that has been
    // given to something else.
    m_thread.join();
    ::close(m_listener);
}

std::string CountingHttpServer::HostPort() const {
    return m_address + ":" + std::to_string(m_port);
}

std::map<std::string, int> CountingHttpServer::Requests() {
    std::lock_guard lock(m_mutex);
    return m_counts;
}

// One connection at a time: the update run makes one request at a time.
void CountingHttpServer::Serve() {
    for (;;) {
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        std::string head;
        char chunk[4096];
        // Reads up to the blank line that ends the head. Each wait is limited to 5 seconds, so a
        // silent client cannot hold up the server for good.
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd ready{connection, POLLIN, 0};
            if (::poll(&ready, 1, 5000) <= 0) break;
            const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            head.append(chunk, static_cast<std::size_t>(n));
        }
        // In "GET /a.dll HTTP/1.1" the blanks are at 3 and 10, which gives "/a.dll". A head
        // without two blanks is neither counted nor answered.
        const std::size_t start = head.find(' ');
        const std::size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
        std::string answer;
        if (end != std::string::npos) {
            const std::string path = head.substr(start + 1, end - start - 1);
            int count;
            {
                // The lock ends before the handler runs, so a handler may call Requests() without
                // a deadlock. A new path starts at 0 and its first request gets 1.
                std::lock_guard lock(m_mutex);
                count = ++m_counts[path];
            }
            answer = m_handler(path, count);
        }
        // send may take only part of the answer. MSG_NOSIGNAL turns a client that has gone into an
        // error here instead of a signal that ends the test program.
        for (std::size_t sent = 0; sent < answer.size();) {
            const ssize_t n =
                ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::close(connection);
    }
}

} // namespace tlg::test
