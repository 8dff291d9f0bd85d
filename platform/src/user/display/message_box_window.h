// Message boxes shown as windows, for displays that show windows. A box asked for on any
// thread is shown by the thread that owns the windows (the owner's thread, else the thread of
// the first top-level window) while the asking thread waits.
#pragma once

#include "win32/base.h"

namespace plat::user {

int windowed_message_box(HWND owner, const char* text, const char* caption, UINT type);
// Makes MessageBoxA show windows from now on, whatever the display.
void use_windowed_message_boxes();

} // namespace plat::user
