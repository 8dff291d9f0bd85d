// Small helpers for servers on loopback addresses.
#pragma once

#include <string>

namespace tlg::test {

// A TCP port that is free on the address right now.
int FreeTcpPort(const std::string& address);
// True once a TCP connection to address:port succeeds, trying until timeoutMs pass.
bool WaitForTcpPort(const std::string& address, int port, int timeoutMs);

} // namespace tlg::test
