#include "user/display/x11_desktop.h"

#include "kernel/run_time_library.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>

namespace plat::user {

namespace {

constexpr float kMillimetresPerInch = 25.4f;

struct Xlib {
    decltype(&::XOpenDisplay) XOpenDisplay = nullptr;
    decltype(&::XCloseDisplay) XCloseDisplay = nullptr;
    decltype(&::XDefaultScreen) XDefaultScreen = nullptr;
    decltype(&::XDisplayWidth) XDisplayWidth = nullptr;
    decltype(&::XDisplayWidthMM) XDisplayWidthMM = nullptr;
    decltype(&::XGetDefault) XGetDefault = nullptr;
    decltype(&::XSetClassHint) XSetClassHint = nullptr;
    decltype(&::XFlush) XFlush = nullptr;
    decltype(&::XInternAtom) XInternAtom = nullptr;
    decltype(&::XChangeProperty) XChangeProperty = nullptr;
};

const Xlib* xlib() {
    static kernel::RunTimeLibrary library("libX11.so.6");
    static const Xlib* const loaded = [] {
        static Xlib x;
        library.find(x.XOpenDisplay, "XOpenDisplay");
        library.find(x.XCloseDisplay, "XCloseDisplay");
        library.find(x.XDefaultScreen, "XDefaultScreen");
        library.find(x.XDisplayWidth, "XDisplayWidth");
        library.find(x.XDisplayWidthMM, "XDisplayWidthMM");
        library.find(x.XGetDefault, "XGetDefault");
        library.find(x.XSetClassHint, "XSetClassHint");
        library.find(x.XFlush, "XFlush");
        library.find(x.XInternAtom, "XInternAtom");
        library.find(x.XChangeProperty, "XChangeProperty");
        return library.loaded() ? &x : nullptr;
    }();
    return loaded;
}

} // namespace

float x11_dpi() {
    const Xlib* x = xlib();
    if (!x) return 0;
    Display* display = x->XOpenDisplay(nullptr);
    if (!display) return 0;
    float dpi = 0;
    if (const char* resource = x->XGetDefault(display, "Xft", "dpi"))
        dpi = std::strtof(resource, nullptr);
    if (dpi <= 0) {
        const int screen = x->XDefaultScreen(display);
        const int millimetres = x->XDisplayWidthMM(display, screen);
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
    XClassHint hint{const_cast<char*>(name), const_cast<char*>(name)};
    x->XSetClassHint(static_cast<Display*>(display), window, &hint);
    x->XFlush(static_cast<Display*>(display));
}

void set_x11_no_focus_on_map(void* display, unsigned long window) {
    const Xlib* x = xlib();
    if (!x || !display) return;
    auto* const connection = static_cast<Display*>(display);
    const Atom user_time = x->XInternAtom(connection, "_NET_WM_USER_TIME", False);
    const long never = 0;
    x->XChangeProperty(connection, window, user_time, XA_CARDINAL, 32, PropModeReplace,
                       reinterpret_cast<const unsigned char*>(&never), 1);
    x->XFlush(connection);
}

} // namespace plat::user
