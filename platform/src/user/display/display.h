// The display backend: what shows top-level windows and feeds input. The window tree tells
// it about top-level windows; it reads their back buffers to present them.
#pragma once

#include "gdi/surface.h"
#include "user/thread_queue.h"
#include "user/window.h"

#include <memory>

namespace plat::user {

class Display {
public:
    virtual ~Display() = default;
    virtual const char* name() const = 0;

    // Calls about top-level windows, made on the thread that owns the window.
    virtual void window_created(Window&) {}
    virtual void window_destroyed(Window&) {}
    virtual void window_shown(Window&, bool /*shown*/) {}
    virtual void window_moved(Window&) {}
    virtual void window_title_changed(Window&) {}
    virtual void window_icon_changed(Window&) {}
    virtual void window_raised(Window&) {}
    // The window's back buffer changed; show it.
    virtual void present(Window&) {}

    virtual gdi::Rect screen() const { return {0, 0, 1024, 768}; }
    // The input source of the thread that shows windows, if the backend has one.
    virtual EventPump* event_pump() { return nullptr; }
    // Whether message boxes are shown as windows (else they print and take their default).
    virtual bool shows_message_boxes() const { return false; }
};

// The backend in use, chosen on first use: SDL2 when a display can be opened, the headless
// one otherwise. TLG_DISPLAY=headless forces the headless one.
Display& display();
// Replaces the backend (tests); only before any window exists.
void set_display(std::unique_ptr<Display> backend);

// The back buffer of a top-level window as a surface.
gdi::Surface back_buffer(Window& top);

} // namespace plat::user
