// Icons: pictures with an alpha channel, drawn blended over what lies beneath.
#pragma once

#include "gdi/objects.h"

#include <cstdint>
#include <vector>

namespace plat::gdi {

struct Icon : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::icon;
    Icon() : GdiObject(kKind) {}
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // 0xAARRGGBB, rows top-down
};

// The window layer reads an icon's pixels through this (a window's icon on the display).
const Icon* find_icon(HICON icon);

HICON add_icon(int width, int height, std::vector<std::uint32_t> argb);

// A channel of `over` blended onto `under` by `alpha` (0 to 255), rounded.
constexpr std::uint32_t blend_channel(std::uint32_t under, std::uint32_t over,
                                      std::uint32_t alpha) {
    return (over * alpha + under * (255 - alpha) + 127) / 255;
}

} // namespace plat::gdi
