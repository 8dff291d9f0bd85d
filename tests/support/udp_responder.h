// A UDP peer for locator tests that need what the real service never sends: it records every
// datagram it receives and answers each with fixed bytes (zero bytes and any length allowed).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tlg::test {

class UdpResponder {
public:
    // Binds address:0. An empty answer means: record, never answer. A non-empty stranger
    // text is sent to the requester first, from another socket of the same address.
    UdpResponder(const std::string& address, std::string answer, std::string stranger = "");
    ~UdpResponder();

    int Port() const { return m_port; }
    std::vector<std::string> Received();

private:
    void Serve();

    std::string m_address;
    std::string m_answer;
    std::string m_stranger;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_received;
    std::thread m_thread;
};

} // namespace tlg::test
