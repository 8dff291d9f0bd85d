// One rasterised character: its coverage bitmap and where it sits relative to the pen.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::gdi::text {

struct Glyph {
    int left = 0;         // from the pen position to the bitmap's first column
    int top = 0;          // from the baseline up to the bitmap's first row
    int width = 0;        // bitmap columns
    int height = 0;       // bitmap rows
    int advance = 0;      // pen movement in pixels
    bool missing = false; // the face has no glyph for the character (its box is drawn)
    std::vector<std::uint8_t> coverage; // width × height, 0 (none) to 255 (full), top row first
    // Per row, the columns from the first to past the last covered pixel: blending skips the
    // empty ends.
    struct Span {
        std::uint16_t begin = 0, end = 0;
    };
    std::vector<Span> spans;
};

} // namespace plat::gdi::text
