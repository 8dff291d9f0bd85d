// Locator answers are outside input: any datagram becomes a URL that fits the answer buffer,
// or no answer at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "update/locator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // As the client keeps it: at most 2,047 bytes and a zero behind them.
    char reply[2048];
    std::size_t length = size < sizeof reply ? size : sizeof reply - 1;
    std::memcpy(reply, data, length);
    reply[length] = '\0';

    std::string url;
    if (UrlFromLocatorAnswer(reply, url)) {
        if (url.size() > 1015 || url.size() < 2 || url.compare(url.size() - 2, 2, "//") != 0 ||
            url.find(';') != std::string::npos || url.find('\0') != std::string::npos)
            std::abort();
    } else if (std::strcspn(reply, ";") <= 1013) {
        std::abort();
    }
    return 0;
}
