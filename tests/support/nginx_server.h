// nginx serving a folder on a loopback address; its configuration, pid and logs live in a
// temporary folder of its own. Stopped by pid on destruction.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace tlg::test {

class NginxServer {
public:
    // Serves root on address:port (0: a free port); serverDirectives go into the server block
    // as they stand (for example "limit_rate 100k;").
    NginxServer(const std::string& address, const std::string& root, int port = 0,
                const std::string& serverDirectives = "");

    int Port() const { return m_port; }
    // "address:port", as a server name for a request.
    std::string HostPort() const;
    std::string ErrorLog() const;
    // The object paths asked for so far, in the order they were answered. nginx logs a
    // request only after its last byte went out, so a client can be done before the line is
    // written: this waits (up to five seconds) until at least `atLeast` lines are there.
    std::vector<std::string> RequestedPaths(std::size_t atLeast = 0) const;

private:
    std::string m_address;
    int m_port;
    TempDir m_dir;
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace tlg::test
