/*
 * Builds both caption looks by drawing the same text several times, with the face colour last so
 * that it stays on top.
 */
#include "frames/frame_text.h"

#include "win32/gdi_text.h"

namespace {

// The rectangle is a copy, so each offset counts from the original place and offsets do not add
// up.
void DrawMoved(HDC dc, const char* text, RECT rect, int dx, int dy, UINT format) {
    OffsetRect(&rect, dx, dy);
    DrawTextA(dc, text, -1, &rect, format);
}

} // namespace

void DrawOutlinedText(HDC dc, const char* text, const RECT& rect, UINT format, COLORREF outline) {
    SetTextColor(dc, outline);
    // The offsets reach left, up, down and both lower diagonals; the final pass covers the centre.
    constexpr POINT passes[] = {{0, 0}, {0, 1}, {1, 1}, {-1, 1}, {0, -1}, {-1, 0}};
    for (const POINT& d : passes)
        DrawMoved(dc, text, rect, d.x, d.y, format);
    SetTextColor(dc, RGB(228, 229, 230));
    DrawMoved(dc, text, rect, 0, 0, format);
}

void DrawShadowedText(HDC dc, RECT rect, const char* text, COLORREF color, COLORREF shadow,
                      UINT format, bool withShadow) {
    SetTextColor(dc, shadow);
    if (withShadow) DrawMoved(dc, text, rect, 1, 1, format);
    SetTextColor(dc, color);
    DrawTextA(dc, text, -1, &rect, format);
}
