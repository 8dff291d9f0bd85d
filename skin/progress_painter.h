// The skin's progress bar as drawing functions: a pale background, a filled part with a
// diagonal red-to-pink gradient and a one-pixel light and dark frame around it.
#pragma once

#include "win32/gdi.h"

// Blends from `from` towards `to`: t below `threshold` keeps `from`, the rest of the range
// runs linearly up to `to` at t = 1.
COLORREF BlendColors(COLORREF from, COLORREF to, double t, double threshold);

// The part of `client` that `position` fills in the range lower..upper; a vertical bar fills
// upwards from the bottom. A range with equal bounds, and a position at or below the lower
// bound, fill nothing; the result never leaves `client`.
RECT ProgressFillRect(const RECT& client, int lower, int upper, int position, bool vertical);

// The gradient of the filled part and its frame (an empty part still gets the frame's lines
// that fall inside it).
void PaintBar(HDC dc, const RECT& filled);

// The whole bar: background over `client`, then the filled part.
void PaintProgressBar(HDC dc, const RECT& client, const RECT& filled);
