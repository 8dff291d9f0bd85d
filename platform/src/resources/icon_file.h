// Icon files: a directory of images, each a DIB of twice the icon's height (the colours, then
// a one-bit mask of the transparent pixels).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plat::res {

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // 0xAARRGGBB, rows top-down
};

// Decodes the image whose width is nearest to `wanted` (the larger one on a tie); nothing
// when the file holds no image this layer can read.
std::optional<IconImage> read_icon_file(std::span<const std::uint8_t> file, int wanted);

} // namespace plat::res
