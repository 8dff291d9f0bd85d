// The raster core: filling and copying pixels between surfaces. Rectangles are in surface
// coordinates; every primitive draws only inside `clip` and the destination's bounds, and
// reads only inside the source's bounds (destination pixels whose source lies outside are
// left as they were).
#pragma once

#include "gdi/region.h"
#include "gdi/surface.h"

#include <optional>

namespace plat::gdi {

void fill(const Surface& dst, const Region& clip, const Rect& rect, Pixel color);

// One to one: destination pixel (x, y) of `rect` takes source (x + dx, y + dy), where
// (dx, dy) moves rect's corner to (src_x, src_y). Overlapping copies within one surface
// are correct.
void copy(const Surface& dst, const Region& clip, const Rect& rect, const Surface& src, int src_x,
          int src_y);

// Scales `src_rect` onto `dst_rect` by the nearest pixel: destination column i (from the
// rectangle's left) takes source column src_rect.left + floor(i × src width / dst width),
// and rows likewise. With `transparent`, source pixels of that colour are not copied.
void stretch(const Surface& dst, const Region& clip, const Rect& dst_rect, const Surface& src,
             const Rect& src_rect, std::optional<Pixel> transparent);

} // namespace plat::gdi
