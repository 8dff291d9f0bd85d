/*
 * Picks a whole-number scale from two text settings or the dpi, and enlarges a picture by such a
 * factor. Both work on their arguments alone and share no state.
 */
#include "user/display/display_scale.h"

#include <algorithm>
#include <cstdlib>

namespace plat::user {

namespace {

constexpr float kBaseDpi = 96;
constexpr float kRoundingUp = 0.25f; // 1.75 times the base dpi counts as twice
constexpr int kLargestScale = 8;

// The whole number a text starts with, rounded down; 0 for none.
int whole_number(const char* text) {
    if (!text || !*text) return 0;
    const double value = std::strtod(text, nullptr);
    // Anything outside 1 to 8 counts as not set, so the next source decides: "2.5" gives 2, "0.5"
    // and "9" give 0.
    return value >= 1 && value <= kLargestScale ? static_cast<int>(value) : 0;
}

} // namespace

int display_scale(const char* gdk_scale, const char* qt_scale_factor, float dpi) {
    if (const int factor = whole_number(gdk_scale)) return factor;
    if (const int factor = whole_number(qt_scale_factor)) return factor;
    // The cast cuts the fraction: 144 dpi gives 1.5 + 0.25 = 1.75, so 1. A dpi of 0 gives 0, which
    // the clamp lifts to 1.
    const int factor = static_cast<int>(dpi / kBaseDpi + kRoundingUp);
    return std::clamp(factor, 1, kLargestScale);
}

std::vector<std::uint32_t> scaled_picture(const std::vector<std::uint32_t>& pixels, int width,
                                          int height, int factor) {
    const auto scaled_width = static_cast<std::size_t>(width) * factor;
    std::vector<std::uint32_t> scaled(scaled_width * height * factor);
    for (int y = 0; y < height; ++y) {
        // Each source row fills the first of its `factor` output rows, which is then copied into
        // the rest.
        std::uint32_t* row = scaled.data() + static_cast<std::size_t>(y) * factor * scaled_width;
        const std::uint32_t* source = pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            std::fill_n(row + static_cast<std::size_t>(x) * factor, factor, source[x]);
        for (int copy = 1; copy < factor; ++copy)
            std::copy_n(row, scaled_width, row + copy * scaled_width);
    }
    return scaled;
}

} // namespace plat::user
