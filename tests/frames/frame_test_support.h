// Frames painted on a test canvas, and small pictures for the picture styles.
#pragma once

#include "frames/frame_painter.h"
#include "skin/borrowed_dc.h"
#include "tests/skin/test_canvas.h"
#include "win32/resource.h"

#include <functional>

// Paints `frame` over the whole canvas as its paint pass would.
inline void PaintFrame(TestCanvas& canvas, FrameFields& frame, const char* caption = "",
                       const FrameHost& host = {}) {
    PaintFrameStyle({canvas.dc, canvas.width(), canvas.height(), caption}, frame, host);
}

inline HFONT CreateCaptionFont() {
    return CreateFontA(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS,
                       "Trebuchet");
}

// Loads into `dib` a width x height picture whose pixel (x, y) is color(x, y).
inline void LoadPicture(CDIBitmap& dib, int width, int height,
                        const std::function<COLORREF(int, int)>& color) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(dc, x, y, color(x, y));
    SelectObject(dc, old);
    CBorrowedDC cdc(dc);
    CBitmap picture;
    picture.Attach(bitmap);
    dib.CreateFromBitmap(&cdc, &picture);
    DeleteDC(dc);
}

// Loads bitmap resource `id` of the program into `dib`.
inline bool LoadResourcePicture(CDIBitmap& dib, UINT id) {
    HBITMAP loaded = reinterpret_cast<HBITMAP>(
        LoadImageA(nullptr, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!loaded) return false;
    CBitmap picture;
    picture.Attach(loaded);
    HDC dc = CreateCompatibleDC(nullptr);
    CBorrowedDC cdc(dc);
    const BOOL made = dib.CreateFromBitmap(&cdc, &picture);
    DeleteDC(dc);
    return made != FALSE;
}
