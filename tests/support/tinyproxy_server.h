// tinyproxy on a loopback address, with Basic authentication when a user is given. Its
// configuration, pid and log live in a temporary folder. Stopped by pid on destruction.
#pragma once

#include <memory>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace tlg::test {

class TinyproxyServer {
public:
    // maxClients: the connections it serves at once; it refuses those beyond.
    TinyproxyServer(const std::string& address, const std::string& user = "",
                    const std::string& password = "", int port = 0, int maxClients = 20);

    int Port() const { return m_port; }
    std::string Log() const { return m_dir / "tinyproxy.log"; }

private:
    int m_port;
    TempDir m_dir;
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace tlg::test
