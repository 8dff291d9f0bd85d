// Puts text on a surface: glyph coverage blended in one colour, solid fills for backgrounds
// and lines, everything clipped to a list of device rectangles (a device context's clip
// region). Callers pass device coordinates.
#pragma once

#include "gdi/surface.h"
#include "gdi/text/font.h"

#include <span>
#include <string_view>

namespace plat::gdi::text {

class TextPainter {
public:
    // `clip` is not copied: it must outlive the painter.
    TextPainter(const Surface& surface, std::span<const Rect> clip)
        : surface_(surface), clip_(clip) {}

    void fill(const Rect& area, Pixel colour) const;

    // Draws the glyphs of `cp1250` with the pen starting at (x, baseline), and the font's own
    // underline and strike line. Returns the pen position after the last character.
    int draw_run(const Font& font, int x, int baseline, std::string_view cp1250,
                 Pixel colour) const;

    // A line under one character (a mnemonic prefix), for the character drawn at x.
    void underline_char(const Font& font, int x, int baseline, unsigned char byte,
                        Pixel colour) const;

private:
    void blend_glyph(const Glyph& glyph, int x, int baseline, Pixel colour) const;

    Surface surface_;
    std::span<const Rect> clip_;
};

} // namespace plat::gdi::text
