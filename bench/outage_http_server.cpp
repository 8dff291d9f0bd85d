#include "outage_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

namespace {

// A client that sends no whole request head within this time is dropped.
constexpr int kHeadWaitMs = 2000;

void SendAll(int connection, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// The request head up to its blank line; empty when none arrived in time.
std::string ReadHead(int connection) {
    std::string head;
    char piece[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd ready{connection, POLLIN, 0};
        if (::poll(&ready, 1, kHeadWaitMs) <= 0) return "";
        const ssize_t n = ::recv(connection, piece, sizeof piece, 0);
        if (n <= 0) return "";
        head.append(piece, static_cast<std::size_t>(n));
    }
    return head;
}

// "GET /a/b HTTP/1.1": the path, without a query.
std::string PathOf(const std::string& head) {
    const std::size_t start = head.find(' ');
    if (start == std::string::npos) return "";
    const std::size_t end = head.find_first_of(" ?", start + 1);
    return head.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

std::string Response(int status, const char* reason, const std::string& body,
                     const std::string& extra) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
           extra + "\r\n" + body;
}

} // namespace

OutageHttpServer::OutageHttpServer(const std::string& address,
                                   std::map<std::string, std::string> files,
                                   std::string manifestName, Outage outage)
    : m_address(address), m_files(std::move(files)), m_manifestName(std::move(manifestName)),
      m_outage(outage) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
    socklen_t size = sizeof where;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
        ::listen(m_listener, 1024) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&where), &size) != 0)
        throw std::runtime_error("cannot listen on " + address);
    m_port = ntohs(where.sin_port);
    m_stopEvent = ::eventfd(0, EFD_CLOEXEC);
    m_thread = std::thread([this] { Serve(); });
}

OutageHttpServer::~OutageHttpServer() {
    const std::uint64_t one = 1;
    if (::write(m_stopEvent, &one, sizeof one) < 0) {
        // The thread then ends at its next poll's timeout at the latest.
    }
    m_thread.join();
    ::close(m_listener);
    ::close(m_stopEvent);
}

std::string OutageHttpServer::HostPort() const {
    return m_address + ":" + std::to_string(m_port);
}

void OutageHttpServer::Start() {
    m_outageEnd = (SteadyClock::now() + m_outage.length).time_since_epoch().count();
}

SteadyClock::time_point OutageHttpServer::OutageEnd() const {
    return SteadyClock::time_point(SteadyClock::duration(m_outageEnd.load()));
}

std::vector<ServedRequest> OutageHttpServer::Requests() {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void OutageHttpServer::Serve() {
    for (;;) {
        pollfd ready[2] = {{m_stopEvent, POLLIN, 0}, {m_listener, POLLIN, 0}};
        if (::poll(ready, 2, 1000) < 0 || (ready[0].revents & POLLIN) != 0) return;
        if ((ready[1].revents & POLLIN) == 0) continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        Answer(connection);
        ::close(connection);
    }
}

void OutageHttpServer::Answer(int connection) {
    const std::string head = ReadHead(connection);
    if (head.empty()) return;
    const SteadyClock::time_point now = SteadyClock::now();
    const std::string path = PathOf(head);
    const auto file = m_files.find(path);
    const bool manifest =
        path.size() >= m_manifestName.size() &&
        path.compare(path.size() - m_manifestName.size(), std::string::npos, m_manifestName) == 0;
    const SteadyClock::time_point end = OutageEnd();
    int status = 200;
    std::string response;
    if (now < end && (m_outage.bManifestToo || !manifest)) {
        status = 503;
        std::string extra;
        // The rest of the trouble in whole seconds, and one more: the client keeps the pause
        // in whole seconds, which may cut up to one off it.
        if (m_outage.bRetryAfter)
            extra = "Retry-After: " +
                    std::to_string(std::chrono::ceil<std::chrono::seconds>(end - now).count() + 1) +
                    "\r\n";
        response = Response(503, "Service Unavailable", "busy\n", extra);
    } else if (file == m_files.end()) {
        status = 404;
        response = Response(404, "Not Found", "", "");
    } else {
        response = Response(200, "OK", file->second, "");
    }
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({now, path, status});
    }
    SendAll(connection, response);
    ::shutdown(connection, SHUT_WR);
}

} // namespace bench
