// Small drawing helpers the built-in controls share.
#pragma once

#include "win32/controls.h"
#include "win32/gdi_text.h"

namespace plat::user {

// Asks the parent for the control's colours (WM_CTLCOLOR...), which also sets the device
// context's text colour and background mode; returns the brush, or null.
HBRUSH control_colors(HWND control, HDC hdc, UINT message);
void fill(HDC hdc, const RECT& rect, COLORREF color);
// A raised (or, pressed, sunken) two-pixel edge inside the rectangle.
void draw_edge(HDC hdc, const RECT& rect, bool sunken);
void draw_frame(HDC hdc, const RECT& rect, COLORREF color);
// Selects the control's font (when it has one); returns what was selected before.
HGDIOBJ select_font(HDC hdc, HFONT font);

// Answers WM_SETFONT or WM_GETFONT, which the controls with text answer alike.
LRESULT answer_font_message(HFONT& font, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

} // namespace plat::user
