// A formatted text in a rectangle: lines laid out, aligned, and drawn or only measured. This
// is the work of a formatted draw call, in device coordinates.
#pragma once

#include "gdi/surface.h"
#include "gdi/text/font.h"
#include "gdi/text/text_layout.h"

#include <optional>
#include <span>
#include <string_view>

namespace plat::gdi::text {

enum class Align { start, center, end };

struct TextFormat {
    LayoutOptions layout;
    Align horizontal = Align::start;
    Align vertical = Align::start; // only a single line is placed vertically
    bool clip = true;              // clip to the rectangle as well as to the device's clip
    bool external_leading = false; // lines are spaced by the font's external leading too
};

// Where and how the text is drawn; an absent target only measures.
struct TextTarget {
    Surface surface;
    std::span<const Rect> clip; // device rectangles that may be painted
    Pixel colour = 0;
    std::optional<Pixel> background; // opaque mode: each line's cell box is filled first
};

struct TextPlacement {
    Rect bounds;    // from the rectangle's top-left: the widest line by all lines' height
    int height = 0; // the height of the text, or with vertical placement its bottom's offset
                    // from the rectangle's top (a formatted draw call's result)
};

TextPlacement place_text(const Font& font, std::string_view cp1250, const Rect& box,
                         const TextFormat& format, const TextTarget* target);

} // namespace plat::gdi::text
