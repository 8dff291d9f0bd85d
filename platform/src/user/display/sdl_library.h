// SDL2, opened when the program first asks for a window on a display rather than when it
// starts. Most starts never show one (the first process only copies itself; unattended and
// terminal runs draw off-screen), and SDL brings some fifty libraries (X11, Wayland, audio)
// whose loading would cost every start tens of milliseconds.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

namespace plat::user::sdl {

// Every SDL function the display backend calls.
#define TLG_SDL_FUNCTIONS(X)                                                                       \
    X(SDL_SetHint)                                                                                 \
    X(SDL_Init)                                                                                    \
    X(SDL_GetError)                                                                                \
    X(SDL_RegisterEvents)                                                                          \
    X(SDL_GetDisplayBounds)                                                                        \
    X(SDL_GetDisplayDPI)                                                                           \
    X(SDL_CreateWindow)                                                                            \
    X(SDL_DestroyWindow)                                                                           \
    X(SDL_GetWindowID)                                                                             \
    X(SDL_StartTextInput)                                                                          \
    X(SDL_ShowWindow)                                                                              \
    X(SDL_HideWindow)                                                                              \
    X(SDL_RaiseWindow)                                                                             \
    X(SDL_SetWindowPosition)                                                                       \
    X(SDL_SetWindowSize)                                                                           \
    X(SDL_SetWindowTitle)                                                                          \
    X(SDL_SetWindowIcon)                                                                           \
    X(SDL_SetWindowAlwaysOnTop)                                                                    \
    X(SDL_SetWindowModalFor)                                                                       \
    X(SDL_GetWindowWMInfo)                                                                         \
    X(SDL_CreateRGBSurfaceWithFormatFrom)                                                          \
    X(SDL_FreeSurface)                                                                             \
    X(SDL_GetWindowSurface)                                                                        \
    X(SDL_UpperBlit)                                                                               \
    X(SDL_UpdateWindowSurface)                                                                     \
    X(SDL_PollEvent)                                                                               \
    X(SDL_WaitEvent)                                                                               \
    X(SDL_WaitEventTimeout)                                                                        \
    X(SDL_PushEvent)                                                                               \
    X(SDL_GetClipboardText)                                                                        \
    X(SDL_GetPrimarySelectionText)                                                                 \
    X(SDL_free)

struct Library {
#define TLG_SDL_POINTER(name) decltype(&::name) name = nullptr;
    TLG_SDL_FUNCTIONS(TLG_SDL_POINTER)
#undef TLG_SDL_POINTER
};

// The library with all of its functions, loaded at the first call; null when SDL2 is not
// installed or lacks one of them (the program then draws off-screen, as with no display).
const Library* library();

// Why library() is null: the loader's message or the missing function.
const std::string& load_failure();

} // namespace plat::user::sdl
