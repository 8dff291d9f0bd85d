#include "net/curl_library.h"

#include "kernel/run_time_library.h"
#include "showing_start.h"

namespace plat::net::curl {

namespace {

// The run-time name of libcurl 7 and 8, the same on every Linux distribution.
constexpr const char* kSoname = "libcurl.so.4";

void find_functions(kernel::RunTimeLibrary& curl, Library& functions) {
#define TLG_CURL_FIND(name) curl.find(functions.name, "curl_" #name);
    TLG_CURL_FUNCTIONS(TLG_CURL_FIND)
#undef TLG_CURL_FIND
}

const char* set_up(const Library& functions) {
    if (functions.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) return nullptr;
    return "libcurl could not set itself up";
}

// Stays loaded for the rest of the process: connections and resolved names outlive a transfer.
const kernel::LibraryTable<Library>& loaded() {
    static const kernel::LibraryTable<Library> curl(kSoname, find_functions, set_up);
    return curl;
}

} // namespace

const Library* library() {
    return loaded().functions();
}

const std::string& load_failure() {
    return loaded().failure();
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

} // namespace plat::net::curl
