// The program as tests run it: the application object and start-up sequence of
// tovoliteguardupdater.exe, with the locator pointed at the test's service on loopback
// (TLG_PROBE_LOCATOR=address:port in the environment) through the in-process setter.
#include "framework/win_app.h"
#include "update/locator.h"

#include <cstdlib>
#include <string>

int main() {
    if (const char* locator = std::getenv("TLG_PROBE_LOCATOR")) {
        const std::string where = locator;
        const std::size_t colon = where.rfind(':');
        SetLocatorSettings({where.substr(0, colon), std::atoi(where.c_str() + colon + 1), 5000});
    }
    return AfxWinMain();
}
