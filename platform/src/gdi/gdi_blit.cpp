// Block transfers between device contexts: BitBlt, StretchBlt, TransparentBlt.
#include "gdi/device_context.h"
#include "gdi/raster.h"

namespace plat::gdi {
namespace {

// Both pointers are looked up together and either may be null. The contexts are borrowed, not
// owned, so a Transfer must not outlive the call that made it.
struct Transfer {
    DeviceContext* dst = nullptr;
    DeviceContext* src = nullptr;
};

// One error covers both handles: if either lookup gives null the last error is set, and the pair
// is still returned, so each caller must test both pointers before using them.
Transfer find_pair(HDC dst, HDC src) {
    Transfer t{find_dc(dst), find_dc(src)};
    if (!t.dst || !t.src) SetLastError(ERROR_INVALID_HANDLE);
    return t;
}

// Common path of StretchBlt and TransparentBlt. `transparent` is empty for a plain stretch and
// holds the key pixel for TransparentBlt; both rectangles are mapped to surface coordinates before
// the raster call.
BOOL stretch_between(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                     int src_width, int src_height, std::optional<Pixel> transparent) {
    const Transfer t = find_pair(dst, src);
    if (!t.dst || !t.src) return FALSE;
    // Tested after the handles, so a bad handle still fails with a zero size, while an empty
    // rectangle on good handles succeeds and draws nothing.
    if (width <= 0 || height <= 0 || src_width <= 0 || src_height <= 0) return TRUE;
    const Rect to = t.dst->to_surface(Rect{x, y, x + width, y + height});
    const Rect from = t.src->to_surface(Rect{src_x, src_y, src_x + src_width, src_y + src_height});
    stretch(t.dst->surface(), t.dst->clip_region(), to, t.src->surface(), from, transparent);
    return TRUE;
}

// Runs before the handle lookup in both callers, so an unsupported operation is reported as a bad
// parameter even when the handles are bad too.
bool supported(DWORD rop) {
    if (rop == SRCCOPY) return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

} // namespace
} // namespace plat::gdi

using namespace plat::gdi;

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y,
            DWORD rop) {
    if (!supported(rop)) return FALSE;
    const Transfer t = find_pair(dst, src);
    if (!t.dst || !t.src) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;
    const Rect to = t.dst->to_surface(Rect{x, y, x + width, y + height});
    // Nothing is scaled here, so the source needs just its corner; the extent comes from `to`.
    const Point from = t.src->to_surface(src_x, src_y);
    copy(t.dst->surface(), t.dst->clip_region(), to, t.src->surface(), from.x, from.y);
    return TRUE;
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, DWORD rop) {
    if (!supported(rop)) return FALSE;
    return stretch_between(dst, x, y, width, height, src, src_x, src_y, src_width, src_height,
                           std::nullopt);
}

BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                    int src_width, int src_height, UINT transparent) {
    // The mask drops the top byte of the COLORREF, leaving the three colour bytes as the key.
    return stretch_between(dst, x, y, width, height, src, src_x, src_y, src_width, src_height,
                           pixel_from_colorref(transparent & 0x00FFFFFF));
}
