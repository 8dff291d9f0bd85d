/*
 * Draws a skinned push button in layers. PaintColorButton copies the target's pixels into a memory
 * bitmap, lets PaintButtonFace and then PaintButtonLabel draw over them, and copies the result
 * back in one step, so no half-drawn button shows. The face is built pixel by pixel in a CDib24,
 * with its gradient taken from one of three colour tables. The look value chooses both the table
 * and the outline colour, and nothing is kept between calls.
 */
#include "skin/button_painter.h"

#include "skin/borrowed_dc.h"
#include "skin/dib24.h"
#include "win32/controls.h"
#include "win32/gdi_text.h"

#include <initializer_list>

namespace {

// The tables run from the top row to the bottom; the gradient step in PaintButtonFace is tied to
// this count through its 1900.
constexpr int kFaceEntries = 19;

constexpr COLORREF kFaceNormal[kFaceEntries] = {
    RGB(158, 165, 170), RGB(143, 150, 157), RGB(136, 143, 151), RGB(129, 136, 144),
    RGB(120, 127, 135), RGB(109, 116, 124), RGB(100, 107, 115), RGB(89, 96, 104),
    RGB(79, 83, 95),    RGB(16, 23, 31),    RGB(16, 23, 31),    RGB(16, 23, 31),
    RGB(16, 23, 31),    RGB(16, 23, 31),    RGB(16, 23, 31),    RGB(31, 37, 45),
    RGB(59, 66, 74),    RGB(109, 115, 123), RGB(133, 139, 146),
};

constexpr COLORREF kFacePressed[kFaceEntries] = {
    RGB(140, 147, 155), RGB(99, 107, 116), RGB(73, 80, 90), RGB(54, 62, 71), RGB(45, 52, 61),
    RGB(34, 41, 49),    RGB(26, 33, 40),   RGB(18, 23, 29), RGB(16, 20, 27), RGB(0, 2, 8),
    RGB(0, 2, 8),       RGB(0, 2, 8),      RGB(0, 2, 8),    RGB(0, 2, 8),    RGB(0, 2, 8),
    RGB(0, 2, 8),       RGB(0, 2, 8),      RGB(0, 2, 8),    RGB(16, 17, 18),
};

constexpr COLORREF kFaceDisabled[kFaceEntries] = {
    RGB(214, 218, 222), RGB(214, 218, 222), RGB(211, 215, 221), RGB(208, 212, 217),
    RGB(204, 209, 214), RGB(200, 205, 211), RGB(196, 201, 208), RGB(192, 197, 204),
    RGB(190, 195, 203), RGB(179, 185, 193), RGB(163, 167, 177), RGB(163, 167, 177),
    RGB(163, 167, 177), RGB(163, 167, 177), RGB(163, 167, 177), RGB(166, 169, 179),
    RGB(172, 175, 184), RGB(188, 191, 198), RGB(199, 201, 207),
};

constexpr COLORREF kBevelDark = RGB(116, 116, 116);
constexpr COLORREF kBevelLight = RGB(253, 253, 253);
constexpr COLORREF kCornerShade = RGB(205, 205, 205);
constexpr COLORREF kLabelFace = RGB(228, 229, 230);
constexpr COLORREF kTransparentKey = RGB(255, 0, 255);

const COLORREF* FaceTable(int look) {
    switch (look) {
    case kButtonNormal:
    case kButtonFocused:
        return kFaceNormal;
    case kButtonPressed:
        return kFacePressed;
    default:
        return kFaceDisabled;
    }
}

// The rectangle is passed by value, so each shift starts from the caller's original position.
void DrawShifted(HDC dc, const char* text, RECT rect, int dx, int dy, UINT format) {
    OffsetRect(&rect, dx, dy);
    DrawTextA(dc, text, -1, &rect, format);
}

} // namespace

int ButtonLookFromState(UINT itemState) {
    if (itemState & ODS_DISABLED) return kButtonDisabled;
    if (itemState & ODS_SELECTED) return kButtonPressed;
    if (itemState & ODS_FOCUS) return kButtonFocused;
    return kButtonNormal;
}

void PaintButtonFace(HDC dc, const RECT& rect, int look) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Besides leaving room for the bevel, this keeps the divisor h - 2 above zero. At height 5 the
    // gradient has a single row, y = 2.
    if (w < 4 || h < 5) return;
    CDib24 dib;
    if (!dib.Create(w, h)) return;
    const COLORREF* table = FaceTable(look);
    // The step is in hundredths of a table entry per row. For h = 24 it is 1900 / 22 = 86, and the
    // last row, y = 21, takes entry 19 * 86 / 100 = 16. The index stays below 19 at any height,
    // because h - 5 rows are fewer than h - 2.
    const int step = 1900 / (h - 2);
    for (int y = 2; y <= h - 3; ++y) {
        const COLORREF c = table[((y - 2) * step) / 100];
        for (int x = 2; x <= w - 3; ++x)
            dib.SetPixel(x, y, c);
    }
    for (int x = 2; x <= w - 3; ++x) {
        dib.SetPixel(x, 0, kBevelDark);
        dib.SetPixel(x, 1, kBevelLight);
        dib.SetPixel(x, h - 2, kBevelLight);
        dib.SetPixel(x, h - 1, kBevelDark);
    }
    for (int y = 2; y <= h - 3; ++y) {
        dib.SetPixel(0, y, kBevelDark);
        dib.SetPixel(1, y, kBevelLight);
        dib.SetPixel(w - 2, y, kBevelLight);
        dib.SetPixel(w - 1, y, kBevelDark);
    }
    // The bevel loops leave out a 2 x 2 block at each corner. These twelve points fill three
    // pixels of each block, and the outermost one is set below.
    const POINT shaded[] = {{0, 1},     {1, 0},         {1, 1},         {0, h - 2},
                            {1, h - 2}, {1, h - 1},     {w - 2, 0},     {w - 2, 1},
                            {w - 1, 1}, {w - 2, h - 2}, {w - 1, h - 2}, {w - 2, h - 1}};
    for (const POINT& p : shaded)
        dib.SetPixel(p.x, p.y, kCornerShade);
    // This has to be read before Draw covers the pixel. One sample serves all four corners, so a
    // background that varies under the button is matched only at the top left.
    const COLORREF under = GetPixel(dc, rect.left, rect.top);
    for (const POINT& p : {POINT{0, 0}, POINT{w - 1, 0}, POINT{0, h - 1}, POINT{w - 1, h - 1}})
        dib.SetPixel(p.x, p.y, under);
    CBorrowedDC target(dc);
    dib.Draw(&target, rect.left, rect.top);
}

void PaintButtonLabel(HDC dc, const RECT& rect, const char* caption, int look, HFONT font) {
    // An unknown look counts as disabled, just as in FaceTable, so face and caption agree.
    const bool disabled = look != kButtonNormal && look != kButtonFocused && look != kButtonPressed;
    SetTextColor(dc, disabled ? RGB(120, 120, 120) : RGB(60, 60, 60));
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    constexpr UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // The offsets surround (1, -1), where the light caption is drawn last. The transparent
    // background mode keeps each pass from wiping out the one before.
    constexpr POINT outline[] = {{1, -1}, {1, 0}, {2, 0}, {0, 0}, {1, -2}, {0, -1}};
    for (const POINT& d : outline)
        DrawShifted(dc, caption, rect, d.x, d.y, format);
    SetTextColor(dc, kLabelFace);
    DrawShifted(dc, caption, rect, 1, -1, format);
    SelectObject(dc, oldFont);
}

void PaintColorButton(HDC target, const RECT& rect, const char* caption, int look, HFONT font) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return;
    HDC memory = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, w, h);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HGDIOBJ oldFont = SelectObject(memory, GetCurrentObject(target, OBJ_FONT));
    // The copy gives PaintButtonFace the real background to sample at (0, 0), and it shows through
    // where a face is too small to be drawn.
    BitBlt(memory, 0, 0, w, h, target, rect.left, rect.top, SRCCOPY);
    const RECT face{0, 0, w, h};
    PaintButtonFace(memory, face, look);
    PaintButtonLabel(memory, face, caption, look, font);
    TransparentBlt(target, rect.left, rect.top, w, h, memory, 0, 0, w, h, kTransparentKey);
    // The old objects go back first, since a bitmap still selected into a device context cannot be
    // deleted.
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
}
