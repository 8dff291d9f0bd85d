// An HTTP server of our own for what a real server cannot be made to do on cue: it records each
// request as it arrived on the wire and answers every connection by playing a script of sends,
// pauses, a hang (until the server is destroyed) and an abrupt close.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tlg::test {

struct ScriptStep {
    enum class Kind { send, pause, hang, reset };
    Kind kind;
    std::string bytes;
    int ms = 0;

    static ScriptStep Send(std::string bytes) { return {Kind::send, std::move(bytes), 0}; }
    static ScriptStep Pause(int ms) { return {Kind::pause, "", ms}; }
    static ScriptStep Hang() { return {Kind::hang, "", 0}; }
    // Closes the connection with a reset instead of an orderly end.
    static ScriptStep Reset() { return {Kind::reset, "", 0}; }
};

// A whole response: status line, Content-Length and the body.
std::string HttpResponse(int status, const std::string& reason, const std::string& body,
                         const std::string& extraHeaders = "");

class ScriptedHttpServer {
public:
    // Listens on address:0; the connection closes after the last step.
    ScriptedHttpServer(const std::string& address, std::vector<ScriptStep> script);
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    int Port() const { return m_port; }
    std::string HostPort() const;
    // Request heads as received (request line and headers, up to the blank line).
    std::vector<std::string> Requests();

private:
    void Accept();
    void Serve(int connection);
    bool WaitForStop(int ms); // true when the server is stopping

    std::string m_address;
    std::vector<ScriptStep> m_script;
    int m_listener = -1;
    int m_stopEvent = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

} // namespace tlg::test
