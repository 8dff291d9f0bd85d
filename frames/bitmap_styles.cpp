#include "frames/bitmap_styles.h"

#include "frames/frame_surface.h"
#include "frames/paint_helpers.h"
#include "skin/borrowed_dc.h"
#include "skin/dib24.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A ramp from light blue to dark blue, a flat dark stretch, then a short rise.
constexpr COLORREF kBarGradient[70] = {
    ColorFromHex(0xA2BDD9), ColorFromHex(0x9BB8D8), ColorFromHex(0x91B2D5), ColorFromHex(0x89AED4),
    ColorFromHex(0x83AAD4), ColorFromHex(0x7CA7D3), ColorFromHex(0x79A7D3), ColorFromHex(0x75A4D3),
    ColorFromHex(0x71A2D3), ColorFromHex(0x6C9ED2), ColorFromHex(0x699CD3), ColorFromHex(0x669BD1),
    ColorFromHex(0x6299D1), ColorFromHex(0x6096D0), ColorFromHex(0x5D93D0), ColorFromHex(0x5A8FCF),
    ColorFromHex(0x578ECF), ColorFromHex(0x558CCE), ColorFromHex(0x5188CD), ColorFromHex(0x4C85CD),
    ColorFromHex(0x4B83CD), ColorFromHex(0x447CCC), ColorFromHex(0x2D62CA), ColorFromHex(0x275AC9),
    ColorFromHex(0x2459C8), ColorFromHex(0x2256C7), ColorFromHex(0x2054C5), ColorFromHex(0x1F52BE),
    ColorFromHex(0x1D50C4), ColorFromHex(0x1C4EC1), ColorFromHex(0x1B4BC0), ColorFromHex(0x1A4ABF),
    ColorFromHex(0x1948BF), ColorFromHex(0x1845BE), ColorFromHex(0x1643BC), ColorFromHex(0x1540BB),
    ColorFromHex(0x133CB9), ColorFromHex(0x1139B6), ColorFromHex(0x1036B3), ColorFromHex(0x0E33B0),
    ColorFromHex(0x0C2FAD), ColorFromHex(0x0A2DAA), ColorFromHex(0x092BA9), ColorFromHex(0x0929A7),
    ColorFromHex(0x0827A6), ColorFromHex(0x0726A5), ColorFromHex(0x0725A4), ColorFromHex(0x0623A2),
    ColorFromHex(0x0522A1), ColorFromHex(0x05219F), ColorFromHex(0x05219E), ColorFromHex(0x0522A1),
    ColorFromHex(0x05219F), ColorFromHex(0x05219E), ColorFromHex(0x0522A1), ColorFromHex(0x05219F),
    ColorFromHex(0x05219E), ColorFromHex(0x0522A1), ColorFromHex(0x05219F), ColorFromHex(0x05219E),
    ColorFromHex(0x0522A1), ColorFromHex(0x05219F), ColorFromHex(0x05219E), ColorFromHex(0x011890),
    ColorFromHex(0x051D94), ColorFromHex(0x102C9C), ColorFromHex(0x1F3FA8), ColorFromHex(0x2F54B7),
    ColorFromHex(0x3E67C3), ColorFromHex(0x4D7CCE),
};

bool HasPicture(const CDIBitmap& dib) {
    return dib.GetBits() != nullptr;
}

// Copies the top `rows` rows of `surface` to the screen, leaving magenta out when the
// surface's top-left pixel is magenta.
void Transfer(HDC paintDc, const FrameSurface& surface, int rows) {
    const int w = surface.width();
    if (GetPixel(surface.dc(), 0, 0) == kMagenta)
        TransparentBlt(paintDc, 0, 0, w, rows, surface.dc(), 0, 0, w, rows, kMagenta);
    else
        surface.CopyTo(paintDc, rows);
}

// A new bitmap compatible with `like`, holding the W x H block of `source` and recording
// that size as its dimension. Replaces (and deletes) what `cache` held.
void StoreCache(CBitmap& cache, HDC like, HDC source, int width, int height) {
    HBITMAP bitmap = CreateCompatibleBitmap(like, width, height);
    SetBitmapDimensionEx(bitmap, width, height, nullptr);
    HDC holder = CreateCompatibleDC(like);
    HGDIOBJ old = SelectObject(holder, bitmap);
    BitBlt(holder, 0, 0, width, height, source, 0, 0, SRCCOPY);
    SelectObject(holder, old);
    DeleteDC(holder);
    cache.DeleteObject();
    cache.Attach(bitmap);
}

// Copies a cached bitmap to `dst`, stretched from its recorded dimension to W x H.
void DrawCache(HDC dst, HDC holder, HBITMAP cache, int width, int height) {
    SIZE size{};
    GetBitmapDimensionEx(cache, &size);
    HGDIOBJ old = SelectObject(holder, cache);
    StretchBlt(dst, 0, 0, width, height, holder, 0, 0, size.cx, size.cy, SRCCOPY);
    SelectObject(holder, old);
}

} // namespace

void PaintStyle15(const FramePaint& paint, const FrameFields& frame) {
    // Without a picture nothing is defined to show; the area is left as it is.
    if (!HasPicture(frame.m_dib)) return;
    const int w = frame.m_dib.GetWidth(), h = frame.m_dib.GetHeight();
    const int s = frame.m_nSplitColumn;
    if (w <= s) return;
    const int W = paint.width, H = paint.height;
    FrameSurface a(paint.dc, W, H);
    // The picture's own surface holds the whole picture, so the stretched column is there
    // also when the control is narrower than the split column.
    FrameSurface b(paint.dc, w, h);
    frame.m_dib.DrawStretched(b.cdc(), 0, 0, w, h);
    StretchBlt(a.dc(), 0, 0, W, h, b.dc(), s, 0, 1, h, SRCCOPY);
    if (s > 0) {
        const RECT part{0, 0, s - 1, h - 1};
        frame.m_dib.DrawPart(a.cdc(), part, part);
    }
    frame.m_dib.DrawPart(a.cdc(), CRect(W - w + s + 1, 0, W, h - 1), CRect(s + 1, 0, w - 1, h - 1));
    // Rows below the picture hold nothing; they keep what the screen shows.
    Transfer(paint.dc, a, std::min(H, h));
    if (frame.m_bCornerColor) {
        for (const POINT& p : {POINT{0, 0}, POINT{0, H - 1}, POINT{W - 1, 0}, POINT{W - 1, H - 1}})
            SetPixel(paint.dc, p.x, p.y, frame.m_clrCorner);
        SetPixel(paint.dc, 1, H - 1, RGB(165, 165, 154));
        SetPixel(paint.dc, W - 2, H - 1, RGB(165, 165, 154));
    }
}

void PaintStyle10(const FramePaint& paint, FrameFields& frame) {
    const int W = paint.width, H = paint.height;
    FrameSurface a(paint.dc, W, H);
    FrameSurface b(paint.dc, W, H);
    // A flag of 0 with no cache (set so by hand) has nothing to draw from: build instead.
    const bool fromCache = frame.m_bRebuildGradient == 0 && frame.m_bmpGradient.GetSafeHandle();
    if (fromCache) {
        DrawCache(a.dc(), b.dc(), HBITMAP(frame.m_bmpGradient), W, H);
    } else {
        CDib24 dib;
        if (!dib.Create(W, H)) return;
        const unsigned step = 7000u / unsigned(H);
        for (int y = 0; y < H; ++y) {
            const COLORREF c = y == H - 1 ? RGB(0, 0, 0) : kBarGradient[unsigned(y) * step / 100];
            for (int x = 0; x < W; ++x)
                dib.SetPixel(x, y, c);
        }
        dib.Draw(a.cdc(), 0, 0);
        dib.Draw(b.cdc(), 0, 0);
    }
    a.CopyTo(paint.dc);
    if (!fromCache && (frame.m_bRebuildGradient == 1 || frame.m_bRebuildGradient == 0)) {
        StoreCache(frame.m_bmpGradient, paint.dc, b.dc(), W, H);
        frame.m_bRebuildGradient = 0;
    }
}

void PaintStyle11(const FramePaint& paint, FrameFields& frame, const FrameHost& host) {
    const int W = paint.width, H = paint.height;
    if (!host.fields) {
        // Without a picture the surface would show nothing defined: leave the area alone.
        if (!HasPicture(frame.m_dib)) return;
        FrameSurface surface(paint.dc, W, H);
        frame.m_dib.DrawStretched(surface.cdc(), 0, 0, W, H);
        Transfer(paint.dc, surface, H);
        return;
    }
    const FrameFields& hostFrame = *host.fields;
    FrameSurface a(paint.dc, W, H), b(paint.dc, W, H), c(paint.dc, W, H);
    const bool compose = frame.m_bCaptureHost == 1 && hostFrame.m_bRebuildGradient == 0 &&
                         hostFrame.m_bmpGradient.GetSafeHandle();
    if (compose) {
        HGDIOBJ old = SelectObject(a.dc(), hostFrame.m_bmpGradient.GetSafeHandle());
        const POINT d = host.offset;
        StretchBlt(c.dc(), 0, 0, W, H, a.dc(), d.x, d.y, W, H, SRCCOPY);
        StretchBlt(b.dc(), 0, 0, W, H, a.dc(), d.x, d.y, W, H, SRCCOPY);
        SelectObject(a.dc(), old);
        if (HasPicture(frame.m_dib)) frame.m_dib.Draw(b.cdc(), 0, 0);
        TransparentBlt(c.dc(), 0, 0, W, H, b.dc(), 0, 0, W, H, kMagenta);
    } else if (frame.m_bmpComposite.GetSafeHandle()) {
        HGDIOBJ old = SelectObject(b.dc(), frame.m_bmpComposite.GetSafeHandle());
        BitBlt(c.dc(), 0, 0, W, H, b.dc(), 0, 0, SRCCOPY);
        SelectObject(b.dc(), old);
    } else {
        // Nothing composed yet: the host paints this area until its gradient is cached.
        return;
    }
    c.CopyTo(paint.dc);
    if (compose) {
        StoreCache(frame.m_bmpComposite, a.dc(), c.dc(), W, H);
        frame.m_bCaptureHost = 0;
    }
}
