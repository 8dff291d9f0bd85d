// An HTTP server of our own for what a real server cannot be made to do on cue: it records each
// request as it arrived on the wire and answers each connection by playing a script of sends,
// pauses, a hang (until the server is destroyed), an abrupt close and a wait for the next request
// on the same connection. A test that makes several requests one after another can give each
// connection a script of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tlg::test {

struct ScriptStep {
    enum class Kind { send, pause, hang, reset, await_request };
    Kind kind;
    std::string bytes;
    int ms = 0;

    static ScriptStep Send(std::string bytes) { return {Kind::send, std::move(bytes), 0}; }
    static ScriptStep Pause(int ms) { return {Kind::pause, "", ms}; }
    static ScriptStep Hang() { return {Kind::hang, "", 0}; }
    // Closes the connection with a reset instead of an orderly end.
    static ScriptStep Reset() { return {Kind::reset, "", 0}; }
    // Reads and records the client's next request on this connection.
    static ScriptStep AwaitRequest() { return {Kind::await_request, "", 0}; }
};

using Script = std::vector<ScriptStep>;

// A whole response: status line, Content-Length and the body; it tells the client that the
// connection closes after it.
std::string HttpResponse(int status, const std::string& reason, const std::string& body,
                         const std::string& extraHeaders = "");
// A 200 response after which the connection stays open for the next request.
std::string KeepAliveResponse(const std::string& body);

class ScriptedHttpServer {
public:
    // Listens on address:0; every connection plays script and closes after its last step.
    ScriptedHttpServer(const std::string& address, Script script);
    // The n-th connection (counted from 0 in the order they arrive) plays scripts[n];
    // connections past the end play the last script again (with no script at all, each
    // connection closes unanswered).
    ScriptedHttpServer(const std::string& address, std::vector<Script> scripts);
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    int Port() const { return m_port; }
    std::string HostPort() const;
    // Request heads as received (request line and headers, up to the blank line).
    std::vector<std::string> Requests();
    // When each of them had arrived whole, in the same order.
    std::vector<std::chrono::steady_clock::time_point> RequestTimes();
    // How many connections were accepted so far.
    std::size_t Connections();

private:
    void Accept();
    void Serve(int connection, const Script& script);
    bool ReadRequest(int connection); // false when the client or the server went away
    bool WaitForStop(int ms);         // true when the server is stopping

    std::string m_address;
    std::vector<Script> m_scripts;
    int m_listener = -1;
    int m_stopEvent = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::vector<std::chrono::steady_clock::time_point> m_requestTimes;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

} // namespace tlg::test
