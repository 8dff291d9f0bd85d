// The two caption looks of the frames: an outlined text and a text with a drop shadow. The
// caller selects the font and the transparent background mode beforehand.
#pragma once

#include "win32/gdi.h"

// Six passes in `outline` around the text, then the face colour (228, 229, 230) on top.
void DrawOutlinedText(HDC dc, const char* text, const RECT& rect, UINT format, COLORREF outline);

// The text in `shadow` moved by (+1, +1) when `withShadow`, then in `color` in place.
void DrawShadowedText(HDC dc, RECT rect, const char* text, COLORREF color, COLORREF shadow,
                      UINT format, bool withShadow);
