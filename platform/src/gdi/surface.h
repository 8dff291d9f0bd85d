// A 32-bit pixel surface: the memory behind a bitmap, a DIB section or a window.
// Pixels are 0x00RRGGBB words, top row first (the byte order of a 32-bit DIB: B, G, R, X).
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::gdi {

using Pixel = std::uint32_t;

struct Point {
    int x = 0, y = 0;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    Rect moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

// A view of pixels owned elsewhere (a bitmap object, a window's back buffer). The stride is
// negative for memory that holds its rows bottom-up: `pixels` then points at the top row,
// which is the last one in memory.
struct Surface {
    Pixel* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // pixels from one row to the next

    Pixel* row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
    Rect bounds() const { return {0, 0, width, height}; }
};

// COLORREF (0x00BBGGRR) and Pixel (0x00RRGGBB) swap red and blue.
constexpr Pixel pixel_from_colorref(std::uint32_t c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr std::uint32_t colorref_from_pixel(Pixel p) {
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

} // namespace plat::gdi
