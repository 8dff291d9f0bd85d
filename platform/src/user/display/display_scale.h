// Windows on a high-density display are shown at a whole multiple of their size: every pixel
// of the picture the window paints becomes a square of pixels, so the skin stays exact (no
// blur, no seam), and input coordinates are divided back.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::user {

// The factor for a display: GDK_SCALE, else QT_SCALE_FACTOR (rounded down), as the desktop
// asks; else from the display's dots per inch, 2 from about 168 dpi (1.75 times 96), 3 from
// about 264; never less than 1. Null or empty texts and a dpi of 0 say nothing.
int display_scale(const char* gdk_scale, const char* qt_scale_factor, float dpi);

// `pixels` (rows of `width`, `height` rows) with every pixel repeated `factor` times in
// both directions.
std::vector<std::uint32_t> scaled_picture(const std::vector<std::uint32_t>& pixels, int width,
                                          int height, int factor);

} // namespace plat::user
