/*
 * Fills and frames rectangles with a brush that lives for one call.
 */
#include "frames/paint_helpers.h"

void FillArea(HDC dc, const RECT& rect, COLORREF color) {
    // Returning before the brush is created leaves nothing to delete.
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void FrameArea(HDC dc, const RECT& rect, COLORREF color) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    HBRUSH brush = CreateSolidBrush(color);
    FrameRect(dc, &rect, brush);
    DeleteObject(brush);
}
