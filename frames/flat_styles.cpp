/*
 * Paints frame styles 2 to 9, each as one complete pass over the client area. A painter builds its
 * picture on an off-screen FrameSurface and copies it to the paint device context at the end, so
 * no half-drawn state reaches the screen. Styles 5, 6 and 7 first capture what is already on
 * screen and draw over it; the others cover the surface with a fill or with tiles. The painters
 * take the frame as const and keep nothing between paints.
 */
#include "frames/flat_styles.h"

#include "frames/frame_surface.h"
#include "frames/frame_text.h"
#include "frames/paint_helpers.h"
#include "skin/borrowed_dc.h"
#include "skin/dib24.h"
#include "win32/gdi_text.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr UINT kCaptionFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE;

// Counts bytes rather than characters, so a double-byte character widens the caption areas of
// styles 2 and 3 by two steps. The cast gives RECT's member type, which brace initialisation would
// otherwise reject as narrowing.
LONG CaptionLength(const FramePaint& paint) {
    return LONG(std::strlen(paint.caption));
}

// Right and bottom edges are exclusive in GDI rectangles, so the last pixel column is width - 1
// and the last row is height - 1. Must run after the frame is drawn, whose border covers the same
// four pixels.
void SetCorners(HDC dc, int width, int height, COLORREF color) {
    for (const POINT& p :
         {POINT{0, 0}, POINT{0, height - 1}, POINT{width - 1, 0}, POINT{width - 1, height - 1}})
        SetPixel(dc, p.x, p.y, color);
}

} // namespace

void PaintStyle2(const FramePaint& paint, const FrameFields& frame) {
    FrameSurface surface(paint.dc, paint.width, paint.height);
    const HDC dc = surface.dc();
    const int w = paint.width, h = paint.height;
    const LONG len = CaptionLength(paint);
    FillArea(dc, {0, 0, w, h}, frame.m_clrFill);
    // Drawn before the panel, which then covers all but a strip 4 pixels wide at the right and 5
    // pixels high at the bottom.
    if (frame.m_bShadowBox) FillArea(dc, {4, 12, w, h}, RGB(245, 245, 245));
    FillArea(dc, {0, 8, w - 4, h - 5}, frame.m_clrFill);
    // The top line lies at y = 8, half way down the 16-pixel caption strip. The strip is cleared
    // after this call, because the line would otherwise run through the text. With five characters
    // the gap covers x = 20 to 64 and the text starts at 25.
    FrameArea(dc, {0, 8, w - 4, h - 5}, RGB(220, 220, 220));
    // The gap and the text end at 13 pixels a character; a short caption leaves them empty.
    FillArea(dc, {20, 0, 13 * len, 16}, frame.m_clrFill);
    surface.UseFont(frame.m_font);
    DrawShadowedText(dc, {25, 0, 13 * len, 16}, paint.caption, RGB(255, 0, 0), RGB(200, 200, 200),
                     kCaptionFormat, true);
    surface.CopyTo(paint.dc);
}

void PaintStyle3(const FramePaint& paint, const FrameFields& frame) {
    // Without a picture there is nothing to tile and no background to put the caption on:
    // the area is left as it is.
    if (!frame.m_dib.GetBits()) return;
    const int pw = frame.m_dib.GetWidth(), ph = frame.m_dib.GetHeight();
    // The tile sizes are the loop steps below: a zero step would never end.
    if (pw <= 0 || ph <= 0) return;
    FrameSurface surface(paint.dc, paint.width, paint.height);
    const HDC dc = surface.dc();
    const int w = paint.width, h = paint.height;
    for (int y = 0; y < h; y += ph)
        for (int x = 0; x < w; x += pw)
            frame.m_dib.DrawStretched(surface.cdc(), x, y, pw, ph);
    const LONG len = CaptionLength(paint);
    // Widths are estimates from the byte count, not measured text. With w = 200 and six bytes, the
    // right-hand caption starts at 200 - 60 + 10 = 150, while the left-hand one is clipped at 13 *
    // 6 = 78.
    const RECT rect =
        frame.m_bCaptionRight ? RECT{w - 10 * len + 10, 0, w, h} : RECT{10, 0, 13 * len, h};
    surface.UseFont(frame.m_font);
    DrawShadowedText(dc, rect, paint.caption, frame.m_clrCaption, RGB(0, 0, 0), kCaptionFormat,
                     frame.m_bCaptionShadow);
    surface.CopyTo(paint.dc);
}

void PaintStyle4(const FramePaint& paint, const FrameFields& frame) {
    const int w = paint.width, h = paint.height;
    // Without a corner colour of its own the frame takes the pixel now on screen at its top left
    // for all four corners. It has to be read from the paint device context, since the new surface
    // does not hold the background.
    const COLORREF corner = frame.m_bCornerColor ? frame.m_clrCorner : GetPixel(paint.dc, 0, 0);
    FrameSurface surface(paint.dc, w, h);
    const HDC dc = surface.dc();
    constexpr COLORREF line = RGB(165, 165, 154);
    FillArea(dc, {0, 0, w, h}, frame.m_clrFillLight);
    FrameArea(dc, {0, 0, w, h}, line);
    if (paint.caption[0] != '\0') {
        // Shares its top and side lines with the outer frame, so only the separator at y = 21 is
        // new.
        FrameArea(dc, {0, 0, w, 22}, line);
        surface.UseFont(frame.m_font);
        DrawShadowedText(dc, {5, 2, w, 22}, paint.caption, frame.m_clrTitle, RGB(159, 157, 145),
                         kCaptionFormat, false);
    }
    // Last drawing step, so that the corner pixels replace the ends of the border lines.
    SetCorners(dc, w, h, corner);
    surface.CopyTo(paint.dc);
}

void PaintStyle5(const FramePaint& paint, const FrameFields& frame) {
    FrameSurface surface(paint.dc, paint.width, paint.height);
    // A new bitmap has no defined background; the capture supplies it. With an empty caption the
    // same pixels are simply copied back.
    surface.CaptureFrom(paint.dc);
    if (paint.caption[0] != '\0') {
        surface.UseFont(frame.m_font);
        DrawShadowedText(surface.dc(), {5, 1, paint.width, paint.height}, paint.caption,
                         RGB(255, 0, 0), RGB(100, 100, 100), kCaptionFormat, true);
    }
    surface.CopyTo(paint.dc);
}

void PaintStyle6(const FramePaint& paint, const FrameFields&) {
    FrameSurface surface(paint.dc, paint.width, paint.height);
    surface.CaptureFrom(paint.dc);
    const int w = paint.width, rows = paint.height - 1;
    // The bottom row keeps the captured background.
    CDib24 ramp;
    // A height of one leaves no rows for the ramp, and a failed buffer skips it too; either way
    // the captured background is copied back.
    if (rows > 0 && ramp.Create(w, rows)) {
        for (int x = 0; x < w; ++x) {
            // Multiplying before dividing keeps the integer steps fine. At w = 100, x = 50 gives
            // 110 and the last column, x = 99, gives 217; 220 itself is not reached.
            const BYTE v = BYTE(220 * x / w);
            for (int y = 0; y < rows; ++y)
                ramp.SetPixel(x, y, RGB(v, v, v));
        }
        ramp.Draw(surface.cdc(), 0, 0);
    }
    surface.CopyTo(paint.dc);
}

void PaintStyle7(const FramePaint& paint, const FrameFields& frame) {
    FrameSurface surface(paint.dc, paint.width, paint.height);
    surface.CaptureFrom(paint.dc);
    surface.UseFont(frame.m_font);
    // Needs no test for an empty caption, which draws nothing.
    DrawShadowedText(surface.dc(), {5, 1, paint.width, paint.height}, paint.caption, RGB(0, 0, 0),
                     RGB(100, 100, 100), kCaptionFormat, false);
    surface.CopyTo(paint.dc);
}

void PaintStyle8(const FramePaint& paint, const FrameFields& frame) {
    FrameSurface surface(paint.dc, paint.width, paint.height);
    FillArea(surface.dc(), {0, 0, paint.width, paint.height}, frame.m_clrFill);
    surface.CopyTo(paint.dc);
}

void PaintStyle9(const FramePaint& paint, const FrameFields& frame) {
    FrameSurface surface(paint.dc, paint.width, paint.height);
    const HDC dc = surface.dc();
    FillArea(dc, {0, 0, paint.width, paint.height}, frame.m_clrFill);
    FrameArea(dc, {0, 0, paint.width, paint.height}, RGB(100, 100, 100));
    // Unlike style 4, the corners keep the frame's grey when no corner colour is set.
    if (frame.m_bCornerColor) SetCorners(dc, paint.width, paint.height, frame.m_clrCorner);
    surface.CopyTo(paint.dc);
}
