/*
 * Draws the flat areas, frames and edges of controls and passes on their colour and font messages.
 * Frames and edges are built from thin strips that go through one rectangle fill, so no pen or
 * brush is created for them. Rectangles follow the GDI rule that right and bottom lie just outside
 * the area.
 */
#include "user/controls/control_paint.h"

namespace plat::user {

HBRUSH control_colors(HWND control, HDC hdc, UINT message) {
    HWND parent = GetParent(control);
    // A window without a parent is asked for its own colours.
    if (!parent) parent = control;
    return reinterpret_cast<HBRUSH>(SendMessageA(parent, message, reinterpret_cast<WPARAM>(hdc),
                                                 reinterpret_cast<LPARAM>(control)));
}

void fill(HDC hdc, const RECT& rect, COLORREF color) {
    const COLORREF old = SetBkColor(hdc, color);
    // With ETO_OPAQUE and no characters this paints just the rectangle, in the background colour
    // set above.
    ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &rect, "", 0, nullptr);
    SetBkColor(hdc, old);
}

void draw_frame(HDC hdc, const RECT& r, COLORREF color) {
    fill(hdc, {r.left, r.top, r.right, r.top + 1}, color);
    fill(hdc, {r.left, r.bottom - 1, r.right, r.bottom}, color);
    fill(hdc, {r.left, r.top, r.left + 1, r.bottom}, color);
    fill(hdc, {r.right - 1, r.top, r.right, r.bottom}, color);
}

void draw_edge(HDC hdc, const RECT& r, bool sunken) {
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF top_left = sunken ? dark : light;
    const COLORREF bottom_right = sunken ? light : dark;
    // The top and left strips stop one pixel short, which leaves the top right and bottom left
    // corners to the other colour.
    fill(hdc, {r.left, r.top, r.right - 1, r.top + 1}, top_left);
    fill(hdc, {r.left, r.top, r.left + 1, r.bottom - 1}, top_left);
    fill(hdc, {r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
    fill(hdc, {r.right - 1, r.top, r.right, r.bottom}, bottom_right);
    fill(hdc, {r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, sunken ? light : shadow);
    fill(hdc, {r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, sunken ? light : shadow);
}

HGDIOBJ select_font(HDC hdc, HFONT font) {
    // Null means nothing was selected, so callers put the old font back only when the result is
    // set.
    return font ? SelectObject(hdc, font) : nullptr;
}

LRESULT answer_font_message(HFONT& font, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(font);
    // Whatever is not WM_GETFONT is taken as WM_SETFONT, so callers filter the messages first.
    font = reinterpret_cast<HFONT>(wparam);
    if (LOWORD(static_cast<DWORD_PTR>(lparam))) InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

} // namespace plat::user

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    if (!rect) return FALSE;
    // A dotted frame, every other pixel, in the text colour.
    const COLORREF color = GetTextColor(hdc);
    for (LONG x = rect->left; x < rect->right; x += 2) {
        SetPixel(hdc, x, rect->top, color);
        SetPixel(hdc, x, rect->bottom - 1, color);
    }
    for (LONG y = rect->top; y < rect->bottom; y += 2) {
        SetPixel(hdc, rect->left, y, color);
        SetPixel(hdc, rect->right - 1, y, color);
    }
    return TRUE;
}

void InitCommonControls() {}
