/*
 * Turns keys, text and mouse events aimed at a top-level window into window messages. The work
 * moves to the window's own thread, because focus, active window and capture are known per thread,
 * and the messages are posted there for its message loop. mouse_button() records the left button
 * at once, while keyboard keys are recorded when track_key_state() is given their messages.
 * GetKeyState() reads the same table.
 */
#include "user/input.h"

#include "user/thread_queue.h"
#include "user/window.h"

#include <array>
#include <atomic>

namespace plat::user::input {

namespace {

// One table for the whole process, indexed by virtual key; the entries are atomic because
// different threads write and read them.
std::array<std::atomic<bool>, 256> g_keys_down{};

// Runs `deliver` on the thread that owns `top`.
template <class Fn> void on_owner_thread(HWND top, Fn deliver) {
    const DWORD owner = owner_thread_of(top);
    if (!owner) return;
    if (owner == GetCurrentThreadId()) {
        deliver();
        return;
    }
    // The work is dropped if the owner has no queue. The lambda refers to `deliver` on this stack,
    // so this relies on call_on_thread finishing it before returning.
    if (auto queue = ThreadQueue::of_thread(owner))
        queue->call_on_thread([&] {
            deliver();
            return LRESULT(0);
        });
}

HWND keyboard_target(HWND top) {
    HWND focus = GetFocus();
    return focus ? focus : GetActiveWindow() ? GetActiveWindow() : top;
}

// The deepest visible child under a point given in the top-level window's client area.
HWND window_at(HWND top, POINT& point) {
    HWND hwnd = top;
    for (;;) {
        // The parent itself comes back when the point is on no child, which ends the descent.
        HWND child = ChildWindowFromPoint(hwnd, point);
        if (!child || child == hwnd) return hwnd;
        Window* c = find_window(child);
        // Moves the point into the child's coordinates: (50, 40) over a child at (10, 20) becomes
        // (40, 20).
        point.x -= c->rect.left;
        point.y -= c->rect.top;
        hwnd = child;
    }
}

void mouse(HWND top, int x, int y, UINT message) {
    on_owner_thread(top, [=] {
        POINT point{x, y};
        HWND target = GetCapture();
        if (target) {
            // A captured window gets the event wherever the pointer is, so the point goes through
            // screen coordinates and may end up negative or outside that window.
            ClientToScreen(top, &point);
            ScreenToClient(target, &point);
        } else {
            target = window_at(top, point);
            if (!target || !IsWindowEnabled(target)) return;
        }
        if (message == WM_LBUTTONDOWN && GetActiveWindow() != top) SetActiveWindow(top);
        // mouse_button() changes the table before coming here, so a press carries MK_LBUTTON and
        // its release does not.
        const WPARAM buttons = g_keys_down[1] ? MK_LBUTTON : 0;
        PostMessageA(target, message, buttons, MAKELONG(WORD(point.x), WORD(point.y)));
    });
}

} // namespace

void key(HWND top, WPARAM virtual_key, bool down) {
    on_owner_thread(top, [=] {
        // The low bits hold a repeat count of 1; a release also sets bits 30 and 31, for a key
        // that was down and is now going up.
        PostMessageA(keyboard_target(top), down ? WM_KEYDOWN : WM_KEYUP, virtual_key,
                     down ? 1 : static_cast<LPARAM>(0xC0000001u));
    });
}

void text(HWND top, std::string_view cp1250) {
    on_owner_thread(top, [=] {
        // The cast to unsigned keeps bytes above 0x7F from being sign-extended: 0xB9 arrives as
        // 185.
        for (char c : cp1250)
            PostMessageA(keyboard_target(top), WM_CHAR, static_cast<unsigned char>(c), 1);
    });
}

void mouse_button(HWND top, int x, int y, bool down) {
    g_keys_down[1] = down; // VK_LBUTTON
    mouse(top, x, y, down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
}

void mouse_move(HWND top, int x, int y) {
    mouse(top, x, y, WM_MOUSEMOVE);
}

void middle_click(HWND top, int x, int y) {
    mouse(top, x, y, WM_MBUTTONUP);
}

void close(HWND top) {
    on_owner_thread(top, [=] { PostMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0); });
}

void press(HWND top, WPARAM virtual_key) {
    key(top, virtual_key, true);
    key(top, virtual_key, false);
}

void click(HWND top, int x, int y) {
    mouse_button(top, x, y, true);
    mouse_button(top, x, y, false);
}

void track_key_state(const MSG& msg) {
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
        g_keys_down[msg.wParam & 0xFF] = true;
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP)
        g_keys_down[msg.wParam & 0xFF] = false;
}

// 0x8000 is the sign bit of a short, so a held key gives a negative value. The low toggle bit
// stays 0.
short key_state(int virtual_key) {
    return g_keys_down[static_cast<unsigned>(virtual_key) & 0xFF] ? short(0x8000) : short(0);
}

} // namespace plat::user::input

short GetKeyState(int virtual_key) {
    return plat::user::input::key_state(virtual_key);
}

BOOL IsChild(HWND parent, HWND hwnd) {
    // The climb stops at a window without WS_CHILD, whose GetParent would be its owner, so owned
    // windows do not count. A window is not its own child.
    for (HWND p = hwnd; p && (GetWindowLongA(p, GWL_STYLE) & WS_CHILD);) {
        p = GetParent(p);
        if (p == parent) return TRUE;
    }
    return FALSE;
}
