/*
 * Draws by intersecting each shape with every clip rectangle and with the surface bounds, then
 * writing what is left row by row. A run blends its glyphs one at a time while the pen moves by
 * their advances, and then fills the font's lines across the distance covered. Solid fills
 * overwrite pixels, while glyphs mix with what is already there, so a background must be filled
 * before its text.
 */
#include "gdi/text/text_painter.h"

#include "gdi/region.h"

#include <algorithm>

namespace plat::gdi::text {
namespace {

// A pixel's three channels spread 16 bits apart (blue, red, green from the bottom), so one
// 64-bit multiply scales all three without carries between them.
inline std::uint64_t spread(Pixel p) {
    return (p & 0xFF00FF) | (std::uint64_t(p & 0x00FF00) << 24);
}
inline Pixel gather(std::uint64_t v) {
    return Pixel(v & 0xFF00FF) | Pixel((v >> 24) & 0x00FF00);
}

// out = c × a + out × (1 − a) per channel, with coverage 0..255 stretched to 0..256 so that
// full coverage gives exactly c and none leaves the pixel as it was.
void blend_row(Pixel* out, const std::uint8_t* coverage, int n, Pixel c) {
    const std::uint64_t colour = spread(c);
    for (int i = 0; i < n; ++i) {
        // Coverage 255 becomes 256, 128 becomes 129 and 127 stays. For a channel of 200 over 100
        // at coverage 128, (200 * 129 + 100 * 127) >> 8 gives 150. A channel's sum is at most 255
        // * 256, which fits its 16 bits.
        const unsigned a = coverage[i] + (coverage[i] >> 7);
        out[i] = gather((colour * a + spread(out[i]) * (256 - a)) >> 8);
    }
}

} // namespace

void TextPainter::fill(const Rect& area, Pixel colour) const {
    const Rect bounds = surface_.bounds();
    for (const Rect& clip : clip_) {
        const Rect r = intersect(intersect(area, clip), bounds);
        if (r.empty()) continue;
        for (int y = r.top; y < r.bottom; ++y)
            std::fill(surface_.row(y) + r.left, surface_.row(y) + r.right, colour);
    }
}

void TextPainter::blend_glyph(const Glyph& glyph, int x, int baseline, Pixel colour) const {
    // A glyph without coverage draws nothing, but draw_run still moves the pen by its advance.
    if (glyph.coverage.empty()) return;
    // The glyph's top counts upwards from the baseline: baseline 20, top 9 and height 12 cover
    // rows 11 to 22.
    const Rect box{x + glyph.left, baseline - glyph.top, x + glyph.left + glyph.width,
                   baseline - glyph.top + glyph.height};
    const Rect bounds = surface_.bounds();
    // Clip rectangles must not overlap here: a partly covered pixel in two of them would be
    // blended twice.
    for (const Rect& clip : clip_) {
        const Rect r = intersect(intersect(box, clip), bounds);
        if (r.empty()) continue;
        for (int y = r.top; y < r.bottom; ++y) {
            // A row's span is relative to the box's left edge and limits blending to those
            // columns.
            const Glyph::Span span = glyph.spans[std::size_t(y - box.top)];
            const int left = std::max(r.left, box.left + span.begin);
            const int right = std::min(r.right, box.left + span.end);
            if (left >= right) continue;
            const std::uint8_t* in = glyph.coverage.data() +
                                     std::ptrdiff_t(y - box.top) * glyph.width + (left - box.left);
            blend_row(surface_.row(y) + left, in, right - left, colour);
        }
    }
}

int TextPainter::draw_run(const Font& font, int x, int baseline, std::string_view cp1250,
                          Pixel colour) const {
    const int start = x;
    for (const char c : cp1250) {
        const Glyph& glyph = font.glyph(static_cast<unsigned char>(c));
        blend_glyph(glyph, x, baseline, colour);
        x += glyph.advance;
    }
    const FontMetrics& m = font.metrics();
    // The underline offset counts down from the baseline and the strikeout offset up: at baseline
    // 20, offsets 2 and 5 start the lines at rows 22 and 15.
    if (m.underline)
        fill({start, baseline + m.underline_offset, x,
              baseline + m.underline_offset + m.underline_thickness},
             colour);
    if (m.strikeout)
        fill({start, baseline - m.strikeout_offset, x,
              baseline - m.strikeout_offset + m.strikeout_thickness},
             colour);
    return x;
}

void TextPainter::underline_char(const Font& font, int x, int baseline, unsigned char byte,
                                 Pixel colour) const {
    // The font's underline flag is not consulted, since the mark belongs to the character and not
    // to the font.
    const FontMetrics& m = font.metrics();
    fill({x, baseline + m.underline_offset, x + font.advance(byte),
          baseline + m.underline_offset + m.underline_thickness},
         colour);
}

} // namespace plat::gdi::text
