// GDI text: formatted drawing, single-line output, measuring, font metrics. Texts are
// Windows-1250 bytes; the glyphs come from the font selected into the device context.
#pragma once

#include "win32/base.h"

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004; // with DT_SINGLELINE only
constexpr UINT DT_BOTTOM = 0x0008;  // with DT_SINGLELINE only
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040; // accepted; tabs take no room
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_EXTERNALLEADING = 0x0200;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// Draws `text` (`count` bytes, or up to its NUL when count is -1) formatted in `rect`, in
// the text colour, on the background colour when the background mode is OPAQUE. "&x"
// underlines x and "&&" draws "&" unless DT_NOPREFIX. Clipped to `rect` unless DT_NOCLIP.
// DT_CALCRECT draws nothing and sets rect's right and bottom to the text's extent. Returns
// the height of the text (with DT_VCENTER or DT_BOTTOM the offset from rect's top to the
// text's bottom), 0 on failure.
int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);

// Draws one line of text with its cell's top-left corner at (x, y).
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count);

// The width of `count` bytes of text and the font's cell height.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size);

constexpr BYTE TMPF_FIXED_PITCH = 0x01; // set for VARIABLE-pitch fonts, as the system has it
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    CHAR tmFirstChar;
    CHAR tmLastChar;
    CHAR tmDefaultChar;
    CHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using TEXTMETRIC = TEXTMETRICA;
using LPTEXTMETRICA = TEXTMETRICA*;

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics);

// The average character width of the selected font as dialog base units count it (the
// width of the 52 letters A-Z a-z over 26, plus 1, halved); *height gets the cell height.
// `metrics` may be null. 0 on failure.
LONG GdiGetCharDimensions(HDC hdc, LPTEXTMETRICA metrics, LONG* height);
