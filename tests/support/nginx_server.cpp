/*
 * Writes an nginx configuration into a temporary folder, runs nginx on it as a child process and
 * leaves the constructor once the port accepts connections. The access log doubles as the record
 * of requests: its format holds just the request URI, so RequestedPaths reads it back one path per
 * line. The folder member is declared before the process member, so the process is destroyed first
 * and the folder outlives it.
 */
#include "tests/support/nginx_server.h"

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/support/loopback.h"

namespace tlg::test {

// Port 0 is swapped for a free one here, before the configuration is built, because the listen
// line and HostPort need the actual number.
NginxServer::NginxServer(const std::string& address, const std::string& root, int port,
                         const std::string& serverDirectives)
    : m_address(address), m_port(port ? port : FreeTcpPort(address)) {
    const std::string d = m_dir.Path();
    // With no daemon and no master process, nginx stays the very process that ChildProcess
    // started, so stopping that pid stops the server. The temp paths replace nginx's compiled-in
    // locations and keep its scratch files in this folder.
    const std::string config = "daemon off;\n"
                               "master_process off;\n"
                               "user root;\n"
                               "worker_processes 1;\n"
                               "pid " +
                               d +
                               "/nginx.pid;\n"
                               "error_log " +
                               d +
                               "/error.log;\n"
                               "events { worker_connections 64; }\n"
                               "http {\n"
                               "  log_format paths '$request_uri';\n"
                               "  access_log " +
                               d +
                               "/access.log paths;\n"
                               "  sendfile on;\n"
                               "  client_body_temp_path " +
                               d +
                               "/body;\n"
                               "  proxy_temp_path " +
                               d +
                               "/proxy;\n"
                               "  fastcgi_temp_path " +
                               d +
                               "/fastcgi;\n"
                               "  uwsgi_temp_path " +
                               d +
                               "/uwsgi;\n"
                               "  scgi_temp_path " +
                               d +
                               "/scgi;\n"
                               "  default_type application/octet-stream;\n"
                               "  server {\n"
                               "    listen " +
                               address + ":" + std::to_string(m_port) +
                               ";\n"
                               "    root " +
                               root +
                               ";\n"
                               "    " +
                               serverDirectives +
                               "\n"
                               "  }\n"
                               "}\n";
    m_dir.WriteFile("nginx.conf", config);
    // The -e option covers messages that nginx logs before it has read the error_log line of the
    // configuration.
    m_process = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/sbin/nginx", "-p", d,
                                                                        "-c", d + "/nginx.conf",
                                                                        "-e", d + "/error.log"},
                                               d + "/stderr.log");
    // A started process may not be listening yet. If this throws, the members already built are
    // destroyed, which also stops the child.
    if (!WaitForTcpPort(address, m_port, 5000))
        throw std::runtime_error("nginx did not start on " + HostPort());
}

std::string NginxServer::HostPort() const {
    return m_address + ":" + std::to_string(m_port);
}
std::string NginxServer::ErrorLog() const {
    return m_dir / "error.log";
}

std::vector<std::string> NginxServer::RequestedPaths(std::size_t atLeast) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        std::ifstream log(m_dir / "access.log");
        std::vector<std::string> paths;
        for (std::string line; std::getline(log, line);)
            paths.push_back(line);
        // With atLeast 0 the first pass returns at once. After the deadline the list is returned
        // even if it is too short, so a caller has to check its size.
        if (paths.size() >= atLeast || std::chrono::steady_clock::now() > deadline) return paths;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace tlg::test
