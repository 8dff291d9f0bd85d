// Keyboard focus, the active window and mouse capture, each kept per thread as the system
// keeps them per input queue.
#include "user/window.h"

namespace {

// Handles, not pointers, are kept, so a destroyed window can be noticed: the getters check with
// IsWindow and clear a stale handle when asked.
thread_local HWND g_focus = nullptr;
thread_local HWND g_active = nullptr;
thread_local HWND g_capture = nullptr;

HWND top_level_handle(HWND hwnd) {
    plat::user::Window* w = plat::user::find_window(hwnd);
    if (!w) return nullptr;
    plat::user::Window* top = plat::user::top_level_of(*w);
    return top ? top->handle : nullptr;
}

} // namespace

HWND GetFocus() {
    if (g_focus && !IsWindow(g_focus)) g_focus = nullptr;
    return g_focus;
}

HWND SetFocus(HWND hwnd) {
    const HWND old = GetFocus();
    if (hwnd == old) return old;
    if (hwnd) {
        plat::user::Window* w = plat::user::find_window(hwnd);
        // The focus is kept per thread, so a window of another thread is refused, as is a disabled
        // one. Nothing has changed at this point.
        if (!w || w->thread != GetCurrentThreadId() || (w->style & WS_DISABLED)) return nullptr;
        const HWND top = top_level_handle(hwnd);
        // The top-level window is activated first, because its WM_ACTIVATE handler may choose a
        // focus itself.
        if (top && top != GetActiveWindow()) {
            SetActiveWindow(top);
            // Activation may have set the focus already.
            if (GetFocus() == hwnd) return old;
        }
    }
    // Read again, since activation can have moved the focus away from `old`; WM_KILLFOCUS must go
    // to the window that has it now. The caller still gets `old`.
    const HWND previous = GetFocus();
    // Stored before the messages go out, so a handler that calls GetFocus sees the new window.
    g_focus = hwnd;
    if (previous && IsWindow(previous))
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have destroyed the window or moved the focus on; WM_SETFOCUS
    // would then be untrue.
    if (hwnd && IsWindow(hwnd) && g_focus == hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return old;
}

HWND GetActiveWindow() {
    if (g_active && !IsWindow(g_active)) g_active = nullptr;
    return g_active;
}

HWND SetActiveWindow(HWND hwnd) {
    const HWND old = GetActiveWindow();
    if (hwnd == old) return old;
    if (hwnd) {
        plat::user::Window* w = plat::user::find_window(hwnd);
        if (!w || w->is_child() || w->thread != GetCurrentThreadId()) return nullptr;
    }
    g_active = hwnd;
    if (old) SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    if (hwnd && IsWindow(hwnd))
        SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    if (!hwnd) {
        g_focus = nullptr;
    } else if (HWND focus = GetFocus(); focus && top_level_handle(focus) != hwnd) {
        // A focus left in another top-level window is taken away. With a null handle SetFocus
        // skips activation, so the two functions do not call each other endlessly.
        SetFocus(nullptr);
    }
    return old;
}

HWND SetCapture(HWND hwnd) {
    const HWND old = g_capture;
    g_capture = hwnd;
    return old;
}

BOOL ReleaseCapture() {
    g_capture = nullptr;
    return TRUE;
}

HWND GetCapture() {
    if (g_capture && !IsWindow(g_capture)) g_capture = nullptr;
    return g_capture;
}
