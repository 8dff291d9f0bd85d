// Icons: DrawIcon and DestroyIcon.
#include "gdi/device_context.h"
#include "gdi/icon.h"

namespace plat::gdi {

// The icon stays owned by the object table; the pointer must not be kept past DestroyIcon.
const Icon* find_icon(HICON icon) {
    return find<Icon>(icon);
}

// `argb` must hold width times height pixels, top row first, because DrawIcon indexes it without
// checking. The vector is moved into the icon, which owns it from then on.
HICON add_icon(int width, int height, std::vector<std::uint32_t> argb) {
    auto icon = std::make_unique<Icon>();
    icon->width = width;
    icon->height = height;
    icon->argb = std::move(argb);
    return add<HICON>(std::move(icon));
}

} // namespace plat::gdi

using namespace plat::gdi;

BOOL DrawIcon(HDC hdc, int x, int y, HICON handle) {
    return with_dc(hdc, FALSE, [&](DeviceContext& dc) {
        const Icon* icon = find<Icon>(handle);
        if (!icon) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        const Surface s = dc.surface();
        const Rect to = dc.to_surface(Rect{x, y, x + icon->width, y + icon->height});
        Region clip = dc.clip_region();
        // Cutting the clip to the icon's rectangle also keeps the indices into `argb` below within
        // the icon.
        clip.intersect(to);
        for (const Rect& part : clip.rects()) {
            for (int row = part.top; row < part.bottom; ++row) {
                // Start of the icon row that falls on this surface row: with to.top 20, row 23 and
                // width 32, reading begins at element 96.
                const std::uint32_t* in =
                    &icon->argb[std::size_t(row - to.top) * std::size_t(icon->width)];
                Pixel* out = s.row(row);
                for (int col = part.left; col < part.right; ++col) {
                    const std::uint32_t p = in[col - to.left];
                    const std::uint32_t a = p >> 24;
                    const Pixel u = out[col];
                    // Alpha sits in the top byte of the icon pixel. Red, green and blue are
                    // blended one by one with the surface colour beneath and packed back in the
                    // same order.
                    out[col] = blend_channel((u >> 16) & 0xFF, (p >> 16) & 0xFF, a) << 16 |
                               blend_channel((u >> 8) & 0xFF, (p >> 8) & 0xFF, a) << 8 |
                               blend_channel(u & 0xFF, p & 0xFF, a);
                }
            }
        }
        return TRUE;
    });
}

// Icons are removed here because DeleteObject refuses them. No test for use is needed, as
// SelectObject never puts an icon into a context.
BOOL DestroyIcon(HICON icon) {
    if (!find<Icon>(icon)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return remove_object(value_of(icon)) ? TRUE : FALSE;
}
