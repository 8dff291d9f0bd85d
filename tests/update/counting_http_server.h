// A small HTTP server for update-run tests whose answers depend on how often an object was
// asked for: the n-th request for a path gets what the handler returns for (path, n). Each
// answer is one whole response; an empty answer closes the connection without a response.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tlg::test {

class CountingHttpServer {
public:
    using Handler = std::function<std::string(const std::string& path, int count)>;

    // Listens on address:0.
    CountingHttpServer(const std::string& address, Handler handler);
    ~CountingHttpServer();
    CountingHttpServer(const CountingHttpServer&) = delete;
    CountingHttpServer& operator=(const CountingHttpServer&) = delete;

    std::string HostPort() const;
    // How often each path was asked for so far.
    std::map<std::string, int> Requests();

private:
    void Serve();

    std::string m_address;
    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::map<std::string, int> m_counts;
    std::thread m_thread;
};

} // namespace tlg::test
