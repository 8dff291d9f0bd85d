// LoadImageA: bitmaps and icons from the program's resources.
#include "gdi/device_context.h"
#include "gdi/dib.h"
#include "gdi/icon.h"
#include "gdi/raster.h"
#include "resources/icon_file.h"
#include "resources/module_resources.h"

namespace plat::res {
namespace {

// Stands in for an icon side the caller gives as 0.
constexpr int kSystemIconSize = 32;

HANDLE fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

// Unpacks the resource to top-down pixels, then stretches them into a new bitmap of the asked
// size.
HANDLE load_bitmap(LPCSTR name, int cx, int cy, UINT flags) {
    const Entry* e = find(RT_BITMAP, name);
    if (!e) return fail(ERROR_RESOURCE_NAME_NOT_FOUND);
    auto dib = gdi::read_packed_dib(e->data);
    if (!dib) return fail(ERROR_RESOURCE_DATA_NOT_FOUND);
    const gdi::DibLayout& d = dib->layout;

    // The picture at its own size first.
    std::vector<gdi::Pixel> pixels(std::size_t(d.width) * std::size_t(d.height));
    for (int y = 0; y < d.height; ++y) {
        // In a bottom-up DIB the top row is stored last, so y = 0 reads row height - 1.
        const int m = d.bottom_up ? d.height - 1 - y : y;
        gdi::unpack_row(d, dib->bits + std::size_t(m) * d.stride, 0, d.width,
                        &pixels[std::size_t(y) * std::size_t(d.width)]);
    }
    // Each side falls back on its own: a 100 by 50 picture with cx = 200 and cy = 0 becomes 200 by
    // 50, so proportions are not kept.
    const int width = cx > 0 ? cx : d.width;
    const int height = cy > 0 ? cy : d.height;
    HBITMAP handle = gdi::make_bitmap(width, height);
    gdi::Bitmap* b = gdi::find<gdi::Bitmap>(handle);
    if (!b) return nullptr;
    // The flag only records the source's depth and colour table on the bitmap; the pixels are
    // drawn the same way either way.
    if (flags & LR_CREATEDIBSECTION) {
        b->dib_section = true;
        b->bits_per_pixel = d.bit_count;
        b->color_table = d.colors;
    }
    const gdi::Surface from{pixels.data(), d.width, d.height, d.width};
    const gdi::Surface to = b->surface();
    gdi::stretch(to, gdi::Region(to.bounds()), to.bounds(), from, from.bounds(), std::nullopt);
    return reinterpret_cast<HANDLE>(handle);
}

HANDLE load_icon(LPCSTR name, int cx, int cy) {
    const Entry* e = find(RT_GROUP_ICON, name);
    if (!e) return fail(ERROR_RESOURCE_NAME_NOT_FOUND);
    const int width = cx > 0 ? cx : kSystemIconSize;
    const int height = cy > 0 ? cy : kSystemIconSize;
    // Only the width guides the choice of image; a height that differs is made up by the scaling
    // below.
    auto image = read_icon_file(e->data, width);
    if (!image) return fail(ERROR_RESOURCE_DATA_NOT_FOUND);
    if (image->width == width && image->height == height)
        return reinterpret_cast<HANDLE>(gdi::add_icon(width, height, std::move(image->argb)));
    // Another size: nearest pixel, as every stretch here.
    std::vector<std::uint32_t> scaled(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        // Rounding down keeps the source row in range: from 16 rows to 32, y = 31 gives 31 * 16 /
        // 32 = 15, the last one. The product is 64-bit so that large sizes do not overflow.
        const int sy = int(std::int64_t(y) * image->height / height);
        for (int x = 0; x < width; ++x) {
            const int sx = int(std::int64_t(x) * image->width / width);
            scaled[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                image->argb[std::size_t(sy) * std::size_t(image->width) + std::size_t(sx)];
        }
    }
    return reinterpret_cast<HANDLE>(gdi::add_icon(width, height, std::move(scaled)));
}

} // namespace
} // namespace plat::res

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    // Negative sizes stop here, so in the loaders a side that is not positive can only be 0,
    // meaning the default.
    if (!name || cx < 0 || cy < 0) return plat::res::fail(ERROR_INVALID_PARAMETER);
    switch (type) {
    case IMAGE_BITMAP:
        return plat::res::load_bitmap(name, cx, cy, flags);
    case IMAGE_ICON:
        return plat::res::load_icon(name, cx, cy);
    default:
        return plat::res::fail(ERROR_INVALID_PARAMETER);
    }
}
