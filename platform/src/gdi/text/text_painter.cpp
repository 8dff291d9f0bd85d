#include "gdi/text/text_painter.h"

#include "gdi/region.h"

#include <algorithm>

namespace plat::gdi::text {
namespace {

// out = c × a + out × (1 − a) per channel, with coverage 0..255 stretched to 0..256 so that
// full coverage gives exactly c and none leaves the pixel as it was. Red and blue share one
// multiply; the loop has no branch, so the compiler vectorises it.
void blend_row(Pixel* __restrict out, const std::uint8_t* __restrict coverage, int n, Pixel c) {
    const unsigned c_rb = c & 0xFF00FF, c_g = c & 0x00FF00;
    for (int i = 0; i < n; ++i) {
        const unsigned a = coverage[i] + (coverage[i] >> 7);
        const unsigned inv = 256 - a;
        const Pixel d = out[i];
        out[i] = (((c_rb * a + (d & 0xFF00FF) * inv) >> 8) & 0xFF00FF) |
                 (((c_g * a + (d & 0x00FF00) * inv) >> 8) & 0x00FF00);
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
    if (glyph.coverage.empty()) return;
    const Rect box{x + glyph.left, baseline - glyph.top, x + glyph.left + glyph.width,
                   baseline - glyph.top + glyph.height};
    const Rect bounds = surface_.bounds();
    for (const Rect& clip : clip_) {
        const Rect r = intersect(intersect(box, clip), bounds);
        if (r.empty()) continue;
        for (int y = r.top; y < r.bottom; ++y) {
            const std::uint8_t* in = glyph.coverage.data() +
                                     std::ptrdiff_t(y - box.top) * glyph.width +
                                     (r.left - box.left);
            blend_row(surface_.row(y) + r.left, in, r.width(), colour);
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
    const FontMetrics& m = font.metrics();
    fill({x, baseline + m.underline_offset, x + font.advance(byte),
          baseline + m.underline_offset + m.underline_thickness},
         colour);
}

} // namespace plat::gdi::text
