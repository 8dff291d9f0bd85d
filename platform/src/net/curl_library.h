// libcurl, opened when the process first needs HTTP rather than when it starts. The first
// process of a run only copies itself and never speaks HTTP, and the working copy's first
// transfer comes a timer tick after its window is up: loading curl's thirty libraries (about
// 12 ms) at every start would delay both the copy and the first frame of the window.
#pragma once

#include <curl/curl.h>

#include <string>

namespace plat::net::curl {

// Every curl function the HTTP layer calls, named without the "curl_" prefix (curl.h makes
// some of the full names macros).
#define TLG_CURL_FUNCTIONS(X)                                                                      \
    X(global_init)                                                                                 \
    X(share_init)                                                                                  \
    X(share_setopt)                                                                                \
    X(easy_init)                                                                                   \
    X(easy_setopt)                                                                                 \
    X(easy_getinfo)                                                                                \
    X(easy_pause)                                                                                  \
    X(easy_cleanup)                                                                                \
    X(multi_init)                                                                                  \
    X(multi_setopt)                                                                                \
    X(multi_add_handle)                                                                            \
    X(multi_remove_handle)                                                                         \
    X(multi_perform)                                                                               \
    X(multi_info_read)                                                                             \
    X(multi_poll)                                                                                  \
    X(multi_cleanup)                                                                               \
    X(slist_append)                                                                                \
    X(slist_free_all)

struct Library {
#define TLG_CURL_POINTER(name) decltype(&::curl_##name) name = nullptr;
    TLG_CURL_FUNCTIONS(TLG_CURL_POINTER)
#undef TLG_CURL_POINTER
};

// The library with all of its functions and curl's global set-up done, loaded at the first
// call; null when libcurl is not installed or lacks one of them.
const Library* library();

// Why library() is null: the loader's message or the missing function.
const std::string& load_failure();

} // namespace plat::net::curl
