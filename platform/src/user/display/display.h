// The display backend: what shows top-level windows and feeds input. The window tree tells
// it about top-level windows; it reads their back buffers to present them.
#pragma once

#include "gdi/surface.h"
#include "user/thread_queue.h"
#include "user/window.h"

#include <memory>
#include <string>

namespace plat::user {

// A modal dialog met in another way than through its window: asked on a terminal, or
// answered at once where nobody can answer. It lives as long as the dialog's modal loop and
// acts on the dialog's thread, from that loop: its own messages wake it there.
class DialogForm {
public:
    explicit DialogForm(HWND dialog) : dialog_(dialog) {}
    virtual ~DialogForm() = default;
    DialogForm(const DialogForm&) = delete;
    DialogForm& operator=(const DialogForm&) = delete;

    // The modal loop offers every message here first; true when it was the form's own.
    bool take(const MSG& msg);

protected:
    HWND dialog() const { return dialog_; }
    // Has on_wake run on the dialog's thread, from its modal loop; any thread may call it.
    void wake();
    virtual void on_wake() = 0;

    // On the dialog's thread: a key as the dialog manager takes it where the focus is (Enter
    // presses the default push button, else IDOK). True while the dialog is still open.
    bool press(WPARAM virtual_key);
    // Escape; a dialog that takes no Escape is ended with IDCANCEL all the same, for no
    // answer can come any more.
    void cancel();

private:
    const HWND dialog_;
};

class Display {
public:
    virtual ~Display() = default;
    virtual const char* name() const = 0;

    // Calls about top-level windows, made on the thread that owns the window.
    virtual void window_created(Window&) {}
    // The window is about to go, its controls still there (before its WM_DESTROY).
    virtual void window_closing(Window&) {}
    virtual void window_destroyed(Window&) {}
    // Shown or hidden; a window shown without `activate` leaves the focus where it is.
    virtual void window_shown(Window&, bool /*shown*/, bool /*activate*/) {}
    virtual void window_moved(Window&) {}
    virtual void window_title_changed(Window&) {}
    virtual void window_icon_changed(Window&) {}
    virtual void window_raised(Window&) {}
    // The window's back buffer changed; show it.
    virtual void present(Window&) {}
    // A line of a run's record (ShowRecordLine); by default written on standard output.
    virtual void record_line(const std::string& line);
    // The end of a run (ShowRunEnd); only a terminal shows it.
    virtual void run_ended(const std::string& /*how*/, bool /*complete*/) {}

    virtual gdi::Rect screen() const { return {0, 0, 1024, 768}; }
    // Text the user copied, or with `primary` the text last selected (X11's primary
    // selection, which a middle click pastes), in Windows-1250; empty where there is none.
    virtual std::string clipboard_text(bool /*primary*/) { return {}; }

    // The input source of the thread that shows windows, if the backend has one.
    virtual EventPump* event_pump() { return nullptr; }

    // MessageBoxA as this display shows it; by default it prints on standard error and
    // takes the default button. Called on the thread that asks.
    virtual int message_box(HWND owner, const char* text, const char* caption, UINT type);
    // How a modal dialog is met besides its window, from when it is shown until its modal
    // loop ends; null when only its window is there (the user, or a test, works it).
    virtual std::unique_ptr<DialogForm> modal_form(HWND /*dialog*/) { return nullptr; }
};

// The backend in use, chosen on first use: SDL2 when a display can be opened; without one
// the terminal forms when standard input and standard error are a terminal, else the
// unattended backend. TLG_DISPLAY=headless never opens a display.
Display& display();
// Replaces the backend (tests); only before any window exists.
void set_display(std::unique_ptr<Display> backend);

// The back buffer of a top-level window as a surface.
gdi::Surface back_buffer(Window& top);

} // namespace plat::user
