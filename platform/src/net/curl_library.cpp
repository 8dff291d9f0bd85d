#include "net/curl_library.h"

#include "kernel/run_time_library.h"

namespace plat::net::curl {

namespace {

// The run-time name of libcurl 7 and 8, the same on every Linux distribution.
constexpr const char* kSoname = "libcurl.so.4";

// Stays loaded for the rest of the process: connections and resolved names outlive a transfer.
kernel::RunTimeLibrary& opened() {
    static kernel::RunTimeLibrary curl(kSoname);
    return curl;
}

const Library* load() {
    kernel::RunTimeLibrary& curl = opened();
    static Library functions;
#define TLG_CURL_FIND(name) curl.find(functions.name, "curl_" #name);
    TLG_CURL_FUNCTIONS(TLG_CURL_FIND)
#undef TLG_CURL_FIND
    if (curl.loaded() && functions.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        curl.fail("libcurl could not set itself up");
    return curl.loaded() ? &functions : nullptr;
}

} // namespace

const Library* library() {
    static const Library* const loaded = load();
    return loaded;
}

const std::string& load_failure() {
    library();
    return opened().failure();
}

} // namespace plat::net::curl
