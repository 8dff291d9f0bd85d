// Update regions and the order of painting: invalidation, validation, WM_PAINT generation.
#pragma once

#include "user/window.h"

namespace plat::user {

// Which children an invalidation reaches: those of a window without WS_CLIPCHILDREN
// (the system's default), all, or none.
enum class ChildRule { by_style, all, none };

// `region` is in the window's client coordinates.
void invalidate(Window& window, gdi::Region region, bool erase, ChildRule rule);
void invalidate_client(Window& window, bool erase);
void validate(Window& window, gdi::Region region, ChildRule rule);
// Paints the window (and the children the rule names) whose update region is not empty,
// now, parents first.
void paint_now(Window& window, ChildRule rule);

// The first window of the calling thread that needs painting, parents before children and
// siblings in creation order; null when none (the thread's windows are then presented).
HWND next_to_paint(HWND filter);

// What the window may draw on, in its top-level window's coordinates: its client area
// within every ancestor's, less its visible children when it has WS_CLIPCHILDREN.
gdi::Region visible_area(const Window& window);

} // namespace plat::user
