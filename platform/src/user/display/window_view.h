// A top-level window in words: its visible controls in creation order, each with what it
// shows. Displays that show windows as text (the terminal) or not at all read windows here.
// Call it on the thread that owns the window.
#pragma once

#include "user/controls/control_kinds.h"

#include <string>
#include <vector>

namespace plat::user {

struct ControlView {
    HWND hwnd = nullptr;
    ControlKind kind = ControlKind::other;
    std::string text;      // Windows-1250; "&" prefixes resolved where the control draws them
    bool password = false; // edit fields that hide their characters
    int percent = 0;       // progress bars, 0 to 100
};

// The visible controls below `top` that show something in words (texts, group boxes, edit
// fields, bars), in creation order. An edit field that cannot be typed into (read-only or
// disabled) counts as text.
std::vector<ControlView> view_of(HWND top);

// Whether the window has a progress bar: such a window shows a process that runs on its own,
// not a form to fill in.
bool shows_progress(HWND top);

} // namespace plat::user
