/*
 * Writes a tinyproxy configuration into a temporary folder, starts the program on it and returns
 * from the constructor only once the port answers. The process is the last member declared, so it
 * is destroyed before the folder that holds its log and pid file.
 */
#include "tests/support/tinyproxy_server.h"

#include <stdexcept>

#include "tests/support/loopback.h"

namespace tlg::test {

TinyproxyServer::TinyproxyServer(const std::string& address, const std::string& user,
                                 const std::string& password, int port, int maxClients)
    : m_port(port ? port : FreeTcpPort(address)) {
    const std::string d = m_dir.Path();
    // No User or Group: tinyproxy then keeps the user it was started as, and never calls
    // setgroups, which a private user namespace refuses.
    std::string config = "Port " + std::to_string(m_port) +
                         "\n"
                         "Listen " +
                         address +
                         "\n"
                         "Timeout 60\n"
                         "MaxClients " +
                         std::to_string(maxClients) +
                         "\n"
                         "LogLevel Info\n"
                         "LogFile \"" +
                         d +
                         "/tinyproxy.log\"\n"
                         "PidFile \"" +
                         d + "/tinyproxy.pid\"\n";
    // Without a user no BasicAuth line is written, and tinyproxy then asks for no credentials.
    if (!user.empty()) config += "BasicAuth " + user + " " + password + "\n";
    m_dir.WriteFile("tinyproxy.conf", config);
    // -d keeps tinyproxy in the foreground, so the child started here is the server itself and not
    // a parent that exits at once.
    m_process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/tinyproxy", "-d", "-c", d + "/tinyproxy.conf"},
        d + "/stderr.log");
    if (!WaitForTcpPort(address, m_port, 5000))
        throw std::runtime_error("tinyproxy did not start on " + address);
}

} // namespace tlg::test
