// Input as a display delivers it, turned into the messages a window receives. Display
// backends call these on the thread that owns the windows; tests may call them from any
// thread, and the call is then made on the owning thread.
#pragma once

#include "win32/user.h"

#include <string_view>

namespace plat::user::input {

// A key went down or up. Goes to the focus window of the top-level window's thread.
void key(HWND top, WPARAM virtual_key, bool down);
// Typed text, Windows-1250 bytes, one WM_CHAR each, to the focus window.
void text(HWND top, std::string_view cp1250);
// The left mouse button at a point of the top-level window's client area.
void mouse_button(HWND top, int x, int y, bool down);
void mouse_move(HWND top, int x, int y);
// A click of the middle button, which pastes the primary selection where it lands.
void middle_click(HWND top, int x, int y);
// The window's close box.
void close(HWND top);

// A key press and release, and the whole of a typed text, as a user would give them.
void press(HWND top, WPARAM virtual_key);
void click(HWND top, int x, int y);

// Keys count as down from when their WM_KEYDOWN is taken from the queue until their
// WM_KEYUP is, so GetKeyState agrees with the message being handled.
void track_key_state(const MSG& msg);
short key_state(int virtual_key);

} // namespace plat::user::input
