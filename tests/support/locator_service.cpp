#include "tests/support/locator_service.h"

#include <stdexcept>

namespace tlg::test {

LocatorService::LocatorService(const std::string& address, const std::string& answer, int port)
    : m_process(
          {TLG_LOCATOR_TOOL, "--listen", address + ":" + std::to_string(port), "--url", answer}) {
    std::string line = m_process.ReadLine(5000);
    std::size_t colon = line.rfind(':');
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos)
        throw std::runtime_error("tlg-locator did not start on " + address);
    m_port = std::stoi(line.substr(colon + 1));
}

} // namespace tlg::test
