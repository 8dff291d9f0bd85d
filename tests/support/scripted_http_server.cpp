/*
 * Plays prepared byte sequences to HTTP clients, so that tests decide exactly what arrives and
 * when. One thread accepts connections and gives each a thread of its own, which reads a request
 * and then walks through its script. The mutex guards the recorded requests, their times and the
 * list of connection threads. An eventfd ends the waits in poll when the server is destroyed,
 * including scripts that hang forever.
 */
#include "tests/support/scripted_http_server.h"

#include <chrono>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tlg::test {

// The extra headers go in as they stand, so each one must end with its own "\r\n".
std::string HttpResponse(int status, const std::string& reason, const std::string& body,
                         const std::string& extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders +
           "Connection: close\r\n\r\n" + body;
}

// Without "Connection: close" the client may reuse the connection, which a following await_request
// step needs.
std::string KeepAliveResponse(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

ScriptedHttpServer::ScriptedHttpServer(const std::string& address, Script script)
    : ScriptedHttpServer(address, std::vector<Script>{std::move(script)}) {}

ScriptedHttpServer::ScriptedHttpServer(const std::string& address, std::vector<Script> scripts)
    : m_address(address), m_scripts(std::move(scripts)) {
    // One empty script keeps size() - 1 in Accept from wrapping around; such a connection reads a
    // request and closes.
    if (m_scripts.empty()) m_scripts.emplace_back();
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_stopEvent = eventfd(0, EFD_CLOEXEC);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    if (m_listener < 0 || m_stopEvent < 0 ||
        bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(m_listener, 16) != 0)
        throw std::runtime_error("cannot listen on " + address);
    // The zeroed address asked for port 0, so the kernel chose one, and this reads it back.
    socklen_t length = sizeof a;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length);
    m_port = ntohs(a.sin_port);
    m_acceptor = std::thread([this] { Accept(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    // Nothing reads the counter, so it stays readable and this single write wakes every waiting
    // thread.
    std::uint64_t one = 1;
    (void)!write(m_stopEvent, &one, sizeof one);
    // The acceptor is joined first because it is the one that adds connection threads; after that
    // the list can no longer grow.
    m_acceptor.join();
    for (std::thread& t : m_connections)
        t.join();
    close(m_listener);
    close(m_stopEvent);
}

std::string ScriptedHttpServer::HostPort() const {
    return m_address + ":" + std::to_string(m_port);
}

std::vector<std::string> ScriptedHttpServer::Requests() {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<std::chrono::steady_clock::time_point> ScriptedHttpServer::RequestTimes() {
    std::lock_guard lock(m_mutex);
    return m_requestTimes;
}

std::size_t ScriptedHttpServer::Connections() {
    std::lock_guard lock(m_mutex);
    // Finished connections count too, as their threads stay in the list until destruction.
    return m_connections.size();
}

// True when the server is stopping, false when ms ran out; -1 waits without limit.
bool ScriptedHttpServer::WaitForStop(int ms) {
    pollfd p{m_stopEvent, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

void ScriptedHttpServer::Accept() {
    for (;;) {
        pollfd p[2] = {{m_listener, POLLIN, 0}, {m_stopEvent, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) continue;
        if (p[1].revents) return;
        int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        std::lock_guard lock(m_mutex);
        // The number of earlier connections picks the script, and the last one repeats: with two
        // scripts, connections 0, 1 and 2 play 0, 1 and 1.
        const Script& script = m_scripts[std::min(m_connections.size(), m_scripts.size() - 1)];
        m_connections.emplace_back([this, connection, &script] { Serve(connection, script); });
    }
}

// Requests carry no body, so a request ends with its head.
bool ScriptedHttpServer::ReadRequest(int connection) {
    std::string head;
    char chunk[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd p[2] = {{connection, POLLIN, 0}, {m_stopEvent, POLLIN, 0}};
        if (poll(p, 2, -1) < 0 || p[1].revents) break;
        const ssize_t n = recv(connection, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        head.append(chunk, static_cast<std::size_t>(n));
    }
    const std::size_t end = head.find("\r\n\r\n");
    // An unfinished head is recorded as well, since substr with npos takes all of it; a connection
    // that sent nothing leaves no entry. Both lists grow under one lock, so their indexes match.
    if (!head.empty()) {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(head.substr(0, end));
        m_requestTimes.push_back(std::chrono::steady_clock::now());
    }
    return end != std::string::npos;
}

void ScriptedHttpServer::Serve(int connection, const Script& script) {
    ReadRequest(connection);
    for (const ScriptStep& step : script) {
        switch (step.kind) {
        case ScriptStep::Kind::send:
            for (std::size_t sent = 0; sent < step.bytes.size();) {
                // A send may accept only part of the bytes, so the loop goes on from there.
                // MSG_NOSIGNAL turns a client that has gone into an error instead of a SIGPIPE
                // that would end the test process.
                ssize_t n = send(connection, step.bytes.data() + sent, step.bytes.size() - sent,
                                 MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            break;
        case ScriptStep::Kind::pause:
            if (WaitForStop(step.ms)) goto done;
            break;
        case ScriptStep::Kind::hang:
            WaitForStop(-1);
            goto done;
        case ScriptStep::Kind::reset: {
            // Lingering switched on with zero seconds makes close send a reset instead of an
            // orderly end.
            linger hard{1, 0};
            setsockopt(connection, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            goto done;
        }
        case ScriptStep::Kind::await_request:
            if (!ReadRequest(connection)) goto done;
            break;
        }
    }
done:
    close(connection);
}

} // namespace tlg::test
