// Filling: FillRect, FrameRect, single pixels, and the opaque rectangle of ExtTextOutA.
#include "gdi/device_context.h"
#include "gdi/raster.h"
#include "gdi/text/dc_text.h"

#include <algorithm>

namespace plat::gdi {
namespace {

// Edges keep their order, so a reversed RECT stays reversed and counts as empty in FrameRect;
// `ordered` is the variant that repairs it.
Rect rect_from(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// The rectangle with its edges in order, whichever way round they came.
Rect ordered(const RECT& r) {
    // A rectangle from 30 to 10 becomes one from 10 to 30. ExtTextOutA uses this for its opaque
    // background.
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

// Shared by FillRect, FrameRect and ExtTextOutA: maps the rectangle from logical to surface
// coordinates and passes the context's clip region along, so callers do no clipping themselves.
void fill_logical(DeviceContext& dc, const Rect& logical, COLORREF color) {
    fill(dc.surface(), dc.clip_region(), dc.to_surface(logical), pixel_from_colorref(color));
}

} // namespace
} // namespace plat::gdi

using namespace plat::gdi;

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    return with_dc(hdc, 0, [&](DeviceContext& dc) {
        const Brush* b = find<Brush>(brush);
        if (!rect || !b) return 0;
        // A hollow brush is a valid brush that paints nothing, hence success without a fill.
        if (!b->hollow) fill_logical(dc, rect_from(*rect), b->color);
        return 1;
    });
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    return with_dc(hdc, 0, [&](DeviceContext& dc) {
        const Brush* b = find<Brush>(brush);
        if (!rect || !b) return 0;
        const Rect r = rect_from(*rect);
        // The early exit matters for an empty rectangle: the strips below are one pixel thick
        // whatever the size, and would mark pixels outside it.
        if (r.empty() || b->hollow) return 1;
        // Top and bottom rows, then the sides between them.
        fill_logical(dc, {r.left, r.top, r.right, r.top + 1}, b->color);
        fill_logical(dc, {r.left, r.bottom - 1, r.right, r.bottom}, b->color);
        // The sides leave out the first and last rows, which are already painted. For a rectangle
        // from (0, 0) to (10, 5), rows 0 and 4 are full strips and the sides cover rows 1 to 3.
        fill_logical(dc, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, b->color);
        fill_logical(dc, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, b->color);
        return 1;
    });
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    return with_dc(hdc, CLR_INVALID, [&](DeviceContext& dc) -> COLORREF {
        const Point p = dc.to_surface(x, y);
        // Must come before the pixel access, which indexes the row directly with no range check of
        // its own.
        if (!dc.clip_region().contains(p.x, p.y)) return CLR_INVALID;
        dc.surface().row(p.y)[p.x] = pixel_from_colorref(color & 0x00FFFFFF);
        // Returns the colour as stored, without its top byte, so a successful call cannot be
        // mistaken for CLR_INVALID, whose bits are all set.
        return color & 0x00FFFFFF;
    });
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    return with_dc(hdc, CLR_INVALID, [&](DeviceContext& dc) -> COLORREF {
        const Point p = dc.to_surface(x, y);
        // Clipping limits reading as well as drawing: a pixel outside the clip region gives
        // CLR_INVALID even if the surface has it.
        if (!dc.clip_region().contains(p.x, p.y)) return CLR_INVALID;
        return colorref_from_pixel(dc.surface().row(p.y)[p.x] & 0x00FFFFFF);
    });
}

// The last parameter, the array of character spacings, is unnamed and ignored.
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                 const int*) {
    return with_dc(hdc, FALSE, [&](DeviceContext& dc) {
        if (count != 0 && !text) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const bool opaque_rect = (options & ETO_OPAQUE) && rect;
        // Painted before the text so that the glyphs land on top, and before the count is tested
        // so that a call with no characters still fills the rectangle.
        if (opaque_rect) fill_logical(dc, ordered(*rect), dc.state.bk_color);
        if (count == 0) return TRUE;
        // The glyphs are the text renderer's; the opaque rectangle already holds the background.
        const Rect clip = rect ? rect_from(*rect) : Rect{};
        const bool clipped = (options & ETO_CLIPPED) && rect;
        // `count` bounds the text, which needs no terminating zero. The clip pointer refers to the
        // local above and is null unless ETO_CLIPPED came with a rectangle.
        return text::text_out(dc, x, y, std::string_view(text, count), clipped ? &clip : nullptr,
                              !opaque_rect)
                   ? TRUE
                   : FALSE;
    });
}
