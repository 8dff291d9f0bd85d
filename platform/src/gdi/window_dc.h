// How the window layer paints: a device context over a window's part of a back buffer.
#pragma once

#include "gdi/region.h"
#include "gdi/surface.h"
#include "win32/gdi.h"

namespace plat::gdi {

// Device (0, 0) is `origin` in the surface; only `visible` (surface coordinates) is ever
// drawn. An empty surface makes a device context that draws nothing, such as one of the
// whole screen when no display is open. The surface must outlive the device context.
HDC create_window_dc(const Surface& surface, Point origin, const Region& visible);

// Ends a device context made by create_window_dc; false for any other handle.
bool release_window_dc(HDC hdc);

} // namespace plat::gdi
