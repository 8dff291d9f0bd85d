// Arbitrary bytes as the configuration file's text: every key must be looked up without
// reading outside the text, numbers are never negative and text values never hold a line break.
#include "settings/config_keys.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The file's text as the reader gets it: zero-terminated, and cut at a zero byte inside.
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const char* const number_keys[] = {
        "iAction1", "iAction2", "bArchives",  "bConverters",   "iHeur",     "bUpdate",
        "bDesktop", "iLang",    "bMActivate", "bRunTovoCheck", "ProxyPort", "bUseProxy"};
    static const char* const text_keys[] = {"ProxyAdres", "ProxyUser", "ProxyPass"};
    for (const char* key : number_keys) {
        int value = -1;
        const int found = ReadIntKey(text.c_str(), key, value);
        if (value < 0 || (!found && value != 0)) std::abort();
    }
    for (const char* key : text_keys) {
        std::string value = "x";
        const int found = ReadTextKey(text.c_str(), key, value);
        if ((!found && !value.empty()) || value.find_first_of("\r\n") != std::string::npos ||
            value.size() > text.size())
            std::abort();
    }
    return 0;
}
