// The project's locator service (tools/tlg-locator) on a loopback address.
#pragma once

#include <string>

#include "tests/support/child_process.h"

namespace tlg::test {

class LocatorService {
public:
    // Listens on address:port (0: a free port) and answers every request with answer; with
    // reusePort it shares the port with other services that ask for the same.
    LocatorService(const std::string& address, const std::string& answer, int port = 0,
                   bool reusePort = false);

    int Port() const { return m_port; }
    ChildProcess& Process() { return m_process; }

private:
    ChildProcess m_process;
    int m_port = 0;
};

} // namespace tlg::test
