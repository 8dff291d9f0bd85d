#include "user/display/sdl_library.h"

#include "kernel/run_time_library.h"

namespace plat::user::sdl {

namespace {

// The run-time name of SDL 2's library, the same on every Linux distribution.
constexpr const char* kSoname = "libSDL2-2.0.so.0";

void find_functions(kernel::RunTimeLibrary& sdl, Library& functions) {
#define TLG_SDL_FIND(name) sdl.find(functions.name, #name);
    TLG_SDL_FUNCTIONS(TLG_SDL_FIND)
#undef TLG_SDL_FIND
}

// Stays loaded for the rest of the process: SDL keeps its own threads and handlers.
const kernel::LibraryTable<Library>& loaded() {
    static const kernel::LibraryTable<Library> sdl(kSoname, find_functions);
    return sdl;
}

} // namespace

const Library* library() {
    return loaded().functions();
}

const std::string& load_failure() {
    return loaded().failure();
}

} // namespace plat::user::sdl
