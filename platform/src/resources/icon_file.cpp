/*
 * Picks one image out of an icon file's directory and turns it into top-down ARGB pixels.
 * read_icon_file checks the header, walks the directory and hands the bytes of each promising
 * entry to decode. That halves the height in a copy of the bitmap header, lets
 * gdi::read_packed_dib lay out the colours, and takes transparency from the fourth byte of each
 * pixel or from the mask. An entry that cannot be decoded is passed over, so a damaged image does
 * not spoil the others.
 */
#include "resources/icon_file.h"

#include "gdi/dib.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace plat::res {
namespace {

std::uint16_t u16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}
std::uint32_t u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::optional<IconImage> decode(std::span<const std::uint8_t> image) {
    if (image.size() < sizeof(BITMAPINFOHEADER)) return std::nullopt;
    BITMAPINFOHEADER h;
    std::memcpy(&h, image.data(), sizeof h);
    if (h.biHeight <= 0 || h.biHeight % 2 != 0) return std::nullopt;
    // The header counts the colour rows and the mask rows together.
    const int height = h.biHeight / 2;
    // read_packed_dib must see the colour rows alone, so a height of 64 becomes 32 in this copy;
    // the caller's bytes stay untouched.
    std::vector<std::uint8_t> head(image.begin(), image.end());
    const LONG colour_rows = height;
    std::memcpy(head.data() + offsetof(BITMAPINFOHEADER, biHeight), &colour_rows,
                sizeof colour_rows);
    auto packed = gdi::read_packed_dib(head);
    if (!packed) return std::nullopt;
    const gdi::DibLayout& d = packed->layout;
    // packed->bits points into the copy; the same offset finds the colours in the original.
    const std::uint8_t* colours = image.data() + (packed->bits - head.data());
    const std::uint8_t* mask = colours + d.image_size();
    const std::size_t mask_stride = gdi::dib_stride(d.width, 1);
    const bool has_mask =
        std::size_t(image.data() + image.size() - mask) >= mask_stride * std::size_t(d.height);

    IconImage out{d.width, d.height,
                  std::vector<std::uint32_t>(std::size_t(d.width) * std::size_t(d.height))};
    bool any_alpha = false;
    std::vector<gdi::Pixel> row(std::size_t(d.width));
    for (int y = 0; y < d.height; ++y) {
        const int m = d.height - 1 - y; // rows are bottom-up
        const std::uint8_t* src = colours + std::size_t(m) * d.stride;
        gdi::unpack_row(d, src, 0, d.width, row.data());
        for (int x = 0; x < d.width; ++x) {
            std::uint32_t alpha = 255;
            if (d.bit_count == 32) {
                alpha = src[x * 4 + 3];
                // A 32-bit image whose fourth bytes are all 0 counts as having no alpha channel,
                // and the mask decides instead.
                any_alpha = any_alpha || alpha != 0;
            }
            out.argb[std::size_t(y) * std::size_t(d.width) + std::size_t(x)] =
                alpha << 24 | row[std::size_t(x)];
        }
    }
    // Without an alpha channel the mask says which pixels are transparent.
    if (!any_alpha && has_mask) {
        for (int y = 0; y < d.height; ++y) {
            const std::uint8_t* bits = mask + std::size_t(d.height - 1 - y) * mask_stride;
            for (int x = 0; x < d.width; ++x) {
                // The highest bit is the leftmost pixel: x = 10 reads byte 1, bit 5.
                const bool transparent = (bits[x / 8] >> (7 - x % 8)) & 1;
                std::uint32_t& p = out.argb[std::size_t(y) * std::size_t(d.width) + std::size_t(x)];
                p = (transparent ? 0u : 0xFF000000u) | (p & 0x00FFFFFF);
            }
        }
    }
    return out;
}

} // namespace

std::optional<IconImage> read_icon_file(std::span<const std::uint8_t> file, int wanted) {
    if (file.size() < 6 || u16(&file[0]) != 0 || u16(&file[2]) != 1) return std::nullopt;
    const int count = u16(&file[4]);
    if (file.size() < 6 + std::size_t(count) * 16) return std::nullopt;
    std::optional<IconImage> best;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* e = &file[6 + std::size_t(i) * 16];
        // The directory keeps the width in one byte, where 0 stands for 256.
        const int width = e[0] == 0 ? 256 : e[0];
        const std::uint32_t size = u32(e + 8), offset = u32(e + 12);
        // Comparing size with what is left after offset avoids the 32-bit overflow that offset +
        // size could have.
        if (offset > file.size() || size > file.size() - offset) continue;
        // With 32 wanted and a best of 24, an entry of 40 ties at a distance of 8 and is tried
        // because it is larger. An entry as wide as the best is tried too, so the later one wins.
        if (best &&
            (std::abs(width - wanted) > std::abs(best->width - wanted) ||
             (std::abs(width - wanted) == std::abs(best->width - wanted) && width < best->width)))
            continue;
        if (auto image = decode(file.subspan(offset, size))) best = std::move(image);
    }
    return best;
}

} // namespace plat::res
