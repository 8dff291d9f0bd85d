#include "net/curl_library.h"

#include "kernel/run_time_library.h"
#include "showing_start.h"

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

namespace {

// A process that shows windows goes on to speak HTTP (the update run starts a timer tick after
// the main window is up): libcurl loads when the window is up and painted and its thread would
// first wait, so that neither the first frame nor the run waits for it. On that thread, not a
// thread of its own: a load still going on as the process ends would race the libraries' own
// clean-up.
const bool g_loaded_at_first_idle =
    ShowingStart::process().at(ShowingMoment::first_idle, [] { library(); });

} // namespace

const std::string& load_failure() {
    library();
    return opened().failure();
}

} // namespace plat::net::curl
