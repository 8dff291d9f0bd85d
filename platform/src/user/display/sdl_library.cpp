#include "user/display/sdl_library.h"

#include "kernel/run_time_library.h"

namespace plat::user::sdl {

namespace {

// The run-time name of SDL 2's library, the same on every Linux distribution.
constexpr const char* kSoname = "libSDL2-2.0.so.0";

// Stays loaded for the rest of the process: SDL keeps its own threads and handlers.
kernel::RunTimeLibrary& opened() {
    static kernel::RunTimeLibrary sdl(kSoname);
    return sdl;
}

const Library* load() {
    kernel::RunTimeLibrary& sdl = opened();
    static Library functions;
#define TLG_SDL_FIND(name) sdl.find(functions.name, #name);
    TLG_SDL_FUNCTIONS(TLG_SDL_FIND)
#undef TLG_SDL_FIND
    return sdl.loaded() ? &functions : nullptr;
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

} // namespace plat::user::sdl
