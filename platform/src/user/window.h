// The object behind an HWND, and the table that hands out and looks up handles.
#pragma once

#include "gdi/region.h"
#include "win32/user.h"

#include <memory>
#include <string>
#include <vector>

namespace plat::user {

class WindowClass;

// State that a built-in window class keeps per window (an edit's caret, a button's state).
struct ClassData {
    virtual ~ClassData() = default;
};

struct Window {
    HWND handle = nullptr;
    DWORD thread = 0;
    const WindowClass* window_class = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND parent = nullptr;           // children only
    HWND owner = nullptr;            // top-level windows only
    std::vector<HWND> children;      // creation order, which is also the painting order
    std::vector<LONG_PTR> child_ids; // the id of each of children: GetDlgItem looks here
    gdi::Rect rect;                  // in the parent's client coordinates (top level: screen)
    std::string text;
    LONG_PTR id = 0;
    LONG_PTR user_data = 0;
    std::vector<LONG_PTR> extra; // the class's window extra bytes, in LONG_PTR slots
    std::unique_ptr<ClassData> data;
    bool topmost = false;
    bool destroying = false;

    // Painting: the part of the client area that must be painted, and whether its
    // background must be erased first.
    gdi::Region update;
    bool erase_pending = false;

    // Top-level windows: the back buffer the whole tree below paints into.
    std::vector<std::uint32_t> pixels;
    bool needs_present = false;
    void* icon_big = nullptr;
    void* icon_small = nullptr;

    int width() const { return rect.width(); }
    int height() const { return rect.height(); }
    bool is_child() const { return (style & WS_CHILD) != 0; }
};

// Every window of the process. Handles are never reused, so a stale handle stays invalid.
// Structure (creation, destruction, parent links) is guarded by one lock; a window's
// other state belongs to its thread.
Window* find_window(HWND hwnd);

// The class data of a built-in control's window, made on first use.
template <class Data> Data& class_data(HWND hwnd) {
    Window& w = *find_window(hwnd);
    if (!w.data) w.data = std::make_unique<Data>();
    return static_cast<Data&>(*w.data);
}
// The thread that owns a window, 0 for none; safe from any thread.
DWORD owner_thread_of(HWND hwnd);
Window& create_window_object(DWORD thread);
void erase_window_object(HWND hwnd);
// Top-level windows in creation order.
std::vector<HWND> top_level_windows();
// Whether the calling thread owns a window; cheap enough for every message peek.
bool thread_owns_windows();
// The top-level windows that a thread owns, in creation order.
std::vector<HWND> top_level_windows_of(DWORD thread);

// The top-level window a window belongs to (itself for a top-level window).
Window* top_level_of(Window& window);
// The window's client rectangle in its top-level window's client coordinates.
gdi::Rect rect_in_top_level(const Window& window);
// Whether the window and all its ancestors are visible.
bool is_shown(const Window& window);

// The window's procedure tokens: GetWindowLongA answers a 32-bit token for a procedure
// (a pointer does not fit), which CallWindowProcA and SetWindowLongA take back.
LONG token_of_procedure(WNDPROC proc);
WNDPROC procedure_of_token(LONG_PTR token_or_pointer);

// Calls a window's procedure on the calling thread.
LRESULT call_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Makes sure the message queue knows the window tree.
void install_window_tree();

} // namespace plat::user
