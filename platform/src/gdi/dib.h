// Device-independent bitmaps: reading a BITMAPINFO, and converting DIB rows to and from
// 32-bit pixels.
#pragma once

#include "gdi/surface.h"
#include "win32/gdi.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plat::gdi {

struct DibLayout {
    int width = 0;
    int height = 0; // always positive
    bool bottom_up = true;
    int bit_count = 0;         // 1, 4, 8, 24 or 32
    std::size_t stride = 0;    // bytes a row, a multiple of 4
    std::vector<Pixel> colors; // the colour table of 1, 4 and 8 bits a pixel

    std::size_t image_size() const { return stride * std::size_t(height); }
};

// Bytes of one row: the bits rounded up to whole 32-bit words.
std::size_t dib_stride(int width, int bit_count);

// The entries of the colour table that follows the header (biClrUsed, else all that the bit
// count can index; none above 8 bits).
int color_table_entries(const BITMAPINFOHEADER& header);

// The layout that a header describes, without colours; nothing for a header this layer
// cannot draw (compression, 16 bits, sizes out of range).
std::optional<DibLayout> layout_of_header(const BITMAPINFOHEADER& header);

// The same with the colour table that follows the header. `table_bytes_available` bounds
// how much of the colour table may be read.
std::optional<DibLayout> read_layout(const BITMAPINFO* info,
                                     std::size_t table_bytes_available = SIZE_MAX);

// `count` pixels from column `first` of a DIB row, as 0x00RRGGBB.
void unpack_row(const DibLayout& layout, const std::uint8_t* row, int first, int count, Pixel* out);

// The other way; for 8 bits or less each pixel takes the nearest colour of the table.
void pack_row(const DibLayout& layout, const Pixel* in, std::uint8_t* row);

// A bitmap resource (a BITMAPINFO, its colour table and the rows, as a .bmp file holds
// them after its file header) as the rows' layout and where the rows start.
struct PackedDib {
    DibLayout layout;
    const std::uint8_t* bits = nullptr;
};
std::optional<PackedDib> read_packed_dib(std::span<const std::uint8_t> data);

} // namespace plat::gdi
