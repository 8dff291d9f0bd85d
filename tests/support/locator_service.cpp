/*
 * Starts the locator tool as a child process and learns its port from the first line it prints, so
 * a constructed object stands for a service that is already listening.
 */
#include "tests/support/locator_service.h"

#include <stdexcept>

namespace tlg::test {

namespace {

std::vector<std::string> Arguments(const std::string& address, const std::string& answer, int port,
                                   bool reusePort) {
    std::vector<std::string> argv = {TLG_LOCATOR_TOOL, "--listen",
                                     address + ":" + std::to_string(port), "--url", answer};
    if (reusePort) argv.push_back("--reuse-port");
    return argv;
}

} // namespace

LocatorService::LocatorService(const std::string& address, const std::string& answer, int port,
                               bool reusePort)
    : m_process(Arguments(address, answer, port, reusePort)) {
    std::string line = m_process.ReadLine(5000);
    std::size_t colon = line.rfind(':');
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos)
        throw std::runtime_error("tlg-locator did not start on " + address);
    m_port = std::stoi(line.substr(colon + 1));
}

} // namespace tlg::test
