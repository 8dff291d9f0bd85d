// Device-independent bitmaps: drawing them (SetDIBitsToDevice, StretchDIBits), reading a
// bitmap's pixels as one (GetDIBits) and making DIB sections.
#include "gdi/device_context.h"
#include "gdi/dib.h"
#include "gdi/raster.h"

#include <algorithm>
#include <cstring>

namespace plat::gdi {
namespace {

// Memory row `m` of a DIB whose buffer starts at memory row `first_row`.
const std::uint8_t* memory_row(const DibLayout& d, const void* bits, int first_row, int m) {
    // Needs `m` at or above `first_row`, since the difference becomes an unsigned size. With a
    // buffer that starts at row 10, row 12 lies two strides in.
    return static_cast<const std::uint8_t*>(bits) + std::size_t(m - first_row) * d.stride;
}

// Accepts colour tables given as RGB values and refuses palette indices. The last error is set on
// both failing paths, so a caller only has to return its own failure value.
std::optional<DibLayout> layout_for(const BITMAPINFO* info, UINT usage) {
    if (usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    auto d = read_layout(info);
    if (!d) SetLastError(ERROR_INVALID_PARAMETER);
    return d;
}

} // namespace
} // namespace plat::gdi

using namespace plat::gdi;

// Draws at one to one, straight into the surface rows. `bits` holds just the memory rows from
// `start_scan` on, so a picture can be sent in bands, each call filling the destination rows its
// band covers.
int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int src_x, int src_y,
                      UINT start_scan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
    return with_dc(hdc, 0, [&](DeviceContext& dc) {
        const auto d = layout_for(info, usage);
        // The sizes arrive unsigned; one above INT32_MAX would turn negative in the conversion to
        // int below.
        if (!d || !bits || width > DWORD(INT32_MAX) || height > DWORD(INT32_MAX)) return 0;
        const int w = int(width), h = int(height);
        const Surface surface = dc.surface();
        const Rect to = dc.to_surface(Rect{x, y, x + w, y + h});
        // `first` and `last` bound the memory rows the buffer holds, cut to the picture: height
        // 100, start 90 and 20 lines give 90 to 100, the end excluded. The sum is done in 64 bits
        // so that a large start plus count cannot wrap.
        const int first = int(std::min<UINT>(start_scan, UINT(d->height)));
        const int last = int(std::min<std::int64_t>(std::int64_t(start_scan) + lines, d->height));
        Region clip = dc.clip_region();
        // The loops below write through raw row pointers, so the clip is first cut to the
        // destination rectangle and to the surface itself.
        clip.intersect(to);
        clip.intersect(surface.bounds());
        for (const Rect& part : clip.rects()) {
            // Columns whose source lies inside the picture.
            const int left = std::max(part.left, to.left - src_x);
            // `to.left - src_x` is the surface column on which picture column 0 falls. With
            // to.left 50, src_x 10 and a picture 30 wide, columns 40 to 69 have a source, and the
            // clip part cuts that further to the left edge of the destination.
            const int right = std::min(part.right, to.left - src_x + d->width);
            if (left >= right) continue;
            for (int row = part.top; row < part.bottom; ++row) {
                // Destination row j from the top shows, in a bottom-up DIB, memory row
                // src_y + h - 1 - j (the source rectangle counts from the bottom row); in a
                // top-down DIB, memory row src_y + j.
                const int j = row - to.top;
                // For example, with src_y 0 and h 10, the top destination row shows memory row 9
                // of a bottom-up DIB and row 0 of a top-down one.
                const int m = d->bottom_up ? src_y + h - 1 - j : src_y + j;
                // A row outside the band is skipped and its destination pixels stay as they are;
                // reading it would leave the buffer.
                if (m < first || m >= last) continue;
                unpack_row(*d, memory_row(*d, bits, first, m), left - to.left + src_x, right - left,
                           surface.row(row) + left);
            }
        }
        // The answer is the number of lines passed in, whatever clipping or the picture's height
        // left out.
        return int(lines);
    });
}

// Unpacks the needed part of the picture into a temporary top-down pixel buffer, then lets
// `stretch` scale and clip it. Failures return 0, success the source height.
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int src_x, int src_y, int src_width,
                  int src_height, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    return with_dc(hdc, 0, [&](DeviceContext& dc) {
        const auto d = layout_for(info, usage);
        if (!d || !bits || rop != SRCCOPY) return 0;
        if (width <= 0 || height <= 0 || src_width <= 0 || src_height <= 0) return 0;
        // The source rectangle, top-down, as far as it lies inside the picture; the rest of
        // the destination is left alone.
        const int top = d->bottom_up ? d->height - (src_y + src_height) : src_y;
        // A bottom-up source rectangle counts from the bottom row: height 100, src_y 10 and
        // src_height 20 give top 70, so top-down rows 70 to 89.
        const Rect wanted{src_x, top, src_x + src_width, top + src_height};
        const Rect inside = intersect(wanted, Rect{0, 0, d->width, d->height});
        // A source rectangle wholly outside the picture draws nothing, yet counts as success.
        if (inside.empty()) return src_height;
        std::vector<Pixel> pixels(std::size_t(inside.width()) * std::size_t(inside.height()));
        for (int r = inside.top; r < inside.bottom; ++r) {
            // Turns the top-down row into its place in memory: in a bottom-up DIB of height 100,
            // row 70 is memory row 29.
            const int m = d->bottom_up ? d->height - 1 - r : r;
            unpack_row(*d, memory_row(*d, bits, 0, m), inside.left, inside.width(),
                       &pixels[std::size_t(r - inside.top) * std::size_t(inside.width())]);
        }
        // This surface only points at `pixels`, so the vector must live until the stretch is done.
        const Surface source{pixels.data(), inside.width(), inside.height(), inside.width()};
        // The full requested rectangle is passed, shifted to the buffer's origin, not the part
        // inside the picture. That keeps the scale of the request: a src_x of -5 gives from.left
        // -5, and the width stays src_width.
        const Rect from = wanted.moved(-inside.left, -inside.top);
        stretch(dc.surface(), dc.clip_region(), dc.to_surface(Rect{x, y, x + width, y + height}),
                source, from, std::nullopt);
        return src_height;
    });
}

// Works in three ways, chosen by the caller's header and buffer: a zero bit count asks for the
// description, a null buffer for the size and colour table, and otherwise rows are converted and
// copied. The context must be live but has no other part in the result.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start_scan, UINT lines, LPVOID bits, LPBITMAPINFO info,
              UINT usage) {
    return with_dc(hdc, 0, [&](DeviceContext&) {
        Bitmap* b = find<Bitmap>(bitmap);
        if (!b || !info || usage != DIB_RGB_COLORS) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        BITMAPINFOHEADER& h = info->bmiHeader;
        if (h.biBitCount == 0) {
            // Only the description is asked for.
            h.biWidth = b->width;
            h.biHeight = b->height;
            h.biPlanes = 1;
            // Depths above 8 are described as 32 bits, whatever depth the bitmap records.
            h.biBitCount = WORD(b->bits_per_pixel <= 8 ? b->bits_per_pixel : 32);
            h.biCompression = BI_RGB;
            h.biSizeImage = DWORD(dib_stride(b->width, h.biBitCount) * std::size_t(b->height));
            // With a buffer given as well, the header just filled in becomes the requested format
            // and the rows are read below.
            if (!bits) return 1;
        }
        if (h.biBitCount <= 8 && b->color_table.empty()) {
            // Only a bitmap with a colour table of its own can answer in indices.
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        h.biClrUsed = h.biBitCount <= 8 ? DWORD(b->color_table.size()) : 0;
        // The caller's `info` must have room for the bitmap's whole table, as every entry is
        // written when 8 bits or fewer are asked for.
        for (std::size_t i = 0; i < b->color_table.size() && h.biBitCount <= 8; ++i) {
            const Pixel c = b->color_table[i];
            // A Pixel keeps blue in its low byte, and RGBQUAD lists blue, green, red: 0x00112233
            // is written as 0x33, 0x22, 0x11.
            info->bmiColors[i] = {BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0};
        }
        // The requested format, over the bitmap's own size.
        BITMAPINFOHEADER want = h;
        // Width and height come from the bitmap; from the caller's height just the sign is used, a
        // negative one asking for top-down rows.
        want.biWidth = b->width;
        want.biHeight = h.biHeight < 0 ? -b->height : b->height;
        auto d = layout_of_header(want);
        if (!d) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // For indexed formats this is the same table the caller received above, so layout and
        // header describe the same colours.
        d->colors = b->color_table;
        if (!bits) {
            h.biSizeImage = DWORD(d->image_size());
            return 1;
        }
        const Surface s = b->surface();
        // Limits the copy to rows the bitmap has: height 10, start 8 and 5 lines give rows 8 and
        // 9, and the call returns 2. A start beyond the end copies nothing and returns 0.
        const int first = int(std::min<UINT>(start_scan, UINT(d->height)));
        const int last = int(std::min<std::int64_t>(std::int64_t(start_scan) + lines, d->height));
        for (int m = first; m < last; ++m) {
            // Surface rows run from the top, so memory row 0 of a bottom-up result is the last
            // surface row.
            const int row = d->bottom_up ? d->height - 1 - m : m;
            pack_row(*d, s.row(row),
                     static_cast<std::uint8_t*>(bits) + std::size_t(m - first) * d->stride);
        }
        return last - first;
    });
}

// The context and the final offset are unnamed and play no part. File-mapping sections are
// refused, since the bitmap keeps its pixels in its own storage.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
    const auto d = layout_for(info, usage);
    // A caller that asks for the memory will access it directly, and the storage holds 32-bit
    // pixels, so other depths are accepted only when `bits` is null.
    if (!d || section || (bits && d->bit_count != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        if (bits) *bits = nullptr;
        return nullptr;
    }
    HBITMAP handle = make_bitmap(d->width, d->height);
    Bitmap* b = find<Bitmap>(handle);
    if (!b) return nullptr;
    b->dib_section = true;
    // These fields describe the requested format and do not change how pixels are stored.
    // GetDIBits and GetObjectA take depth and colours from here.
    b->bits_per_pixel = d->bit_count;
    b->bottom_up = d->bottom_up;
    b->color_table = d->colors;
    // The pointer leads into the bitmap's own storage: it is valid while the bitmap exists and
    // that storage is not reallocated.
    if (bits) *bits = b->storage.data();
    return handle;
}
