// Small drawing helpers shared by the frame styles.
#pragma once

#include "win32/gdi.h"

// A colour written as hexadecimal RRGGBB, as the style tables list them.
constexpr COLORREF ColorFromHex(DWORD rrggbb) {
    return RGB(BYTE(rrggbb >> 16), BYTE(rrggbb >> 8), BYTE(rrggbb));
}

// Fills `rect` with `color`; a rectangle whose right or bottom edge does not lie beyond its
// left or top edge fills nothing.
void FillArea(HDC dc, const RECT& rect, COLORREF color);

// Frames `rect` with a one-pixel border in `color`.
void FrameArea(HDC dc, const RECT& rect, COLORREF color);
