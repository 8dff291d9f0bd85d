// What a built-in control is, for displays that show a window in words rather than pixels.
#pragma once

#include "user/window.h"

namespace plat::user {

enum class ControlKind {
    other,
    text,      // a static control that shows text
    group_box, // its text names a group of controls
    edit,      // a field that takes typing
    progress_bar,
};

ControlKind control_kind(const Window& window);

// Whether a static control of this style shows text (and not a picture).
bool static_shows_text(DWORD style);

} // namespace plat::user
