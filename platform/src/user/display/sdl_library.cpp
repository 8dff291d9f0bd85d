#include "user/display/sdl_library.h"

#include <dlfcn.h>

namespace plat::user::sdl {

namespace {

// The run-time name of SDL 2's library, the same on every Linux distribution.
constexpr const char* kSoname = "libSDL2-2.0.so.0";

std::string g_failure;

// Stays loaded for the rest of the process: SDL keeps its own threads and handlers.
const Library* load() {
    void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        g_failure = dlerror();
        return nullptr;
    }
    static Library functions;
#define TLG_SDL_FIND(name)                                                                         \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(handle, #name));             \
    if (!functions.name && g_failure.empty()) g_failure = std::string(kSoname) + " lacks " #name;
    TLG_SDL_FUNCTIONS(TLG_SDL_FIND)
#undef TLG_SDL_FIND
    return g_failure.empty() ? &functions : nullptr;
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

} // namespace plat::user::sdl
