#include "net/curl_library.h"

#include <dlfcn.h>

namespace plat::net::curl {

namespace {

// The run-time name of libcurl 7 and 8, the same on every Linux distribution.
constexpr const char* kSoname = "libcurl.so.4";

std::string g_failure;

// Stays loaded for the rest of the process: connections and resolved names outlive a transfer.
const Library* load() {
    void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        g_failure = dlerror();
        return nullptr;
    }
    static Library functions;
#define TLG_CURL_FIND(name)                                                                        \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(handle, "curl_" #name));    \
    if (!functions.name && g_failure.empty()) g_failure = std::string(kSoname) + " lacks curl_" #name;
    TLG_CURL_FUNCTIONS(TLG_CURL_FIND)
#undef TLG_CURL_FIND
    if (!g_failure.empty()) return nullptr;
    if (functions.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        g_failure = "libcurl could not set itself up";
        return nullptr;
    }
    return &functions;
}

} // namespace

const Library* library() {
    static const Library* const loaded = load();
    return loaded;
}

const std::string& load_failure() {
    library();
    return g_failure;
}

} // namespace plat::net::curl
