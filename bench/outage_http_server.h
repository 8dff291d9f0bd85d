// An HTTP server of the retry-storm benchmark: for a set time from its start it is a server in
// trouble, answering 503 (with a Retry-After that names the rest of its trouble, or none), and
// after that it serves a small release. Each request is recorded with when it arrived, for the
// load the clients put on the server. It answers one connection after the other and closes each
// after its answer, so its log is the order on the wire.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

using SteadyClock = std::chrono::steady_clock;

struct Outage {
    SteadyClock::duration length;
    bool bManifestToo; // the manifest fails too, else only the release's files do
    bool bRetryAfter;  // the 503s name when to come back
};

struct ServedRequest {
    SteadyClock::time_point when; // the request head arrived whole
    std::string strPath;
    int iStatus;
};

class OutageHttpServer {
public:
    // Listens on address:0 and serves files (URL path to body); the manifest is the file whose
    // path ends in manifestName. The outage starts with Start().
    OutageHttpServer(const std::string& address, std::map<std::string, std::string> files,
                     std::string manifestName, Outage outage);
    ~OutageHttpServer();
    OutageHttpServer(const OutageHttpServer&) = delete;
    OutageHttpServer& operator=(const OutageHttpServer&) = delete;

    std::string HostPort() const;
    // The outage runs from now for its length.
    void Start();
    SteadyClock::time_point OutageEnd() const;
    std::vector<ServedRequest> Requests();

private:
    void Serve();
    void Answer(int connection);

    std::string m_address;
    std::map<std::string, std::string> m_files;
    std::string m_manifestName;
    Outage m_outage;
    int m_listener = -1;
    int m_stopEvent = -1;
    int m_port = 0;
    std::atomic<SteadyClock::rep> m_outageEnd{0};
    std::mutex m_mutex;
    std::vector<ServedRequest> m_requests;
    std::thread m_thread;
};

} // namespace bench
