/*
 * Asks the X server for the screen's density and sets window properties through libX11 functions
 * looked up at run time. One macro list produces both the table of function pointers and the code
 * that fills it, and xlib() hands that table to the public functions, which do nothing or return 0
 * without it. x11_dpi() opens and closes a connection of its own, while the two setters use the
 * caller's connection and leave it open.
 */
#include "user/display/x11_desktop.h"

#include "kernel/run_time_library.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>

namespace plat::user {

namespace {

constexpr float kMillimetresPerInch = 25.4f;

// The few Xlib calls the desktop needs beside SDL's own (its DPI, a window's class and
// properties), opened at run time like SDL itself.
#define TLG_X11_FUNCTIONS(X)                                                                       \
    X(XOpenDisplay)                                                                                \
    X(XCloseDisplay)                                                                               \
    X(XDefaultScreen)                                                                              \
    X(XDisplayWidth)                                                                               \
    X(XDisplayWidthMM)                                                                             \
    X(XGetDefault)                                                                                 \
    X(XSetClassHint)                                                                               \
    X(XFlush)                                                                                      \
    X(XInternAtom)                                                                                 \
    X(XChangeProperty)

struct Xlib {
// decltype takes the pointer's type from the Xlib header, so a call through the table is checked
// like a direct one. The leading :: names the library's function and not the member being
// declared.
#define TLG_X11_POINTER(name) decltype(&::name) name = nullptr;
    TLG_X11_FUNCTIONS(TLG_X11_POINTER)
#undef TLG_X11_POINTER
};

void find_functions(kernel::RunTimeLibrary& library, Xlib& x) {
#define TLG_X11_FIND(name) library.find(x.name, #name);
    TLG_X11_FUNCTIONS(TLG_X11_FIND)
#undef TLG_X11_FIND
}

const Xlib* xlib() {
    // A function-local static is set up once, at the first call, even if several threads arrive
    // together.
    static const kernel::LibraryTable<Xlib> table("libX11.so.6", find_functions);
    return table.functions();
}

} // namespace

float x11_dpi() {
    const Xlib* x = xlib();
    if (!x) return 0;
    Display* display = x->XOpenDisplay(nullptr);
    if (!display) return 0;
    float dpi = 0;
    // The string belongs to Xlib, so it is turned into a number before the display is closed. Text
    // that is no number gives 0 and leads to the measurement below.
    if (const char* resource = x->XGetDefault(display, "Xft", "dpi"))
        dpi = std::strtof(resource, nullptr);
    if (dpi <= 0) {
        const int screen = x->XDefaultScreen(display);
        const int millimetres = x->XDisplayWidthMM(display, screen);
        // A screen may report no physical size, which would mean a division by zero. 1920 pixels
        // over 508 millimetres give 1920 * 25.4 / 508 = 96.
        if (millimetres > 0)
            dpi = static_cast<float>(x->XDisplayWidth(display, screen)) * kMillimetresPerInch /
                  static_cast<float>(millimetres);
    }
    x->XCloseDisplay(display);
    return dpi;
}

void set_x11_class(void* display, unsigned long window, const char* name) {
    const Xlib* x = xlib();
    if (!x || !display) return;
    // The casts are needed because XClassHint has non-const fields; XSetClassHint only reads them.
    // The same text serves as instance name and class name.
    XClassHint hint{const_cast<char*>(name), const_cast<char*>(name)};
    x->XSetClassHint(static_cast<Display*>(display), window, &hint);
    // Xlib buffers requests, so without the flush the property might reach the server after the
    // window is mapped.
    x->XFlush(static_cast<Display*>(display));
}

void set_x11_no_focus_on_map(void* display, unsigned long window) {
    const Xlib* x = xlib();
    if (!x || !display) return;
    auto* const connection = static_cast<Display*>(display);
    const Atom user_time = x->XInternAtom(connection, "_NET_WM_USER_TIME", False);
    // Xlib takes data of format 32 as an array of long, even where a long has 64 bits; a 32-bit
    // variable would be read past its end.
    const long never = 0;
    x->XChangeProperty(connection, window, user_time, XA_CARDINAL, 32, PropModeReplace,
                       reinterpret_cast<const unsigned char*>(&never), 1);
    x->XFlush(connection);
}

} // namespace plat::user
