#include "gdi/text/text_painter.h"

#include <algorithm>

namespace plat::gdi::text {
namespace {

Rect common_part(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// (a × c + (255 − a) × d) / 255, rounded, per channel.
inline Pixel blend(Pixel dst, Pixel colour, unsigned a) {
    const unsigned inv = 255 - a;
    Pixel out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned v = ((colour >> shift) & 0xFF) * a + ((dst >> shift) & 0xFF) * inv + 128;
        out |= (((v + (v >> 8)) >> 8) & 0xFF) << shift;
    }
    return out;
}

} // namespace

void TextPainter::fill(const Rect& area, Pixel colour) const {
    const Rect bounds{0, 0, surface_.width, surface_.height};
    for (const Rect& clip : clip_) {
        const Rect r = common_part(common_part(area, clip), bounds);
        if (r.empty()) continue;
        for (int y = r.top; y < r.bottom; ++y)
            std::fill(surface_.row(y) + r.left, surface_.row(y) + r.right, colour);
    }
}

void TextPainter::blend_glyph(const Glyph& glyph, int x, int baseline, Pixel colour) const {
    if (glyph.coverage.empty()) return;
    const Rect box{x + glyph.left, baseline - glyph.top, x + glyph.left + glyph.width,
                   baseline - glyph.top + glyph.height};
    const Rect bounds{0, 0, surface_.width, surface_.height};
    for (const Rect& clip : clip_) {
        const Rect r = common_part(common_part(box, clip), bounds);
        if (r.empty()) continue;
        for (int y = r.top; y < r.bottom; ++y) {
            const std::uint8_t* cover =
                glyph.coverage.data() + std::ptrdiff_t(y - box.top) * glyph.width;
            Pixel* row = surface_.row(y);
            for (int px = r.left; px < r.right; ++px) {
                const unsigned a = cover[px - box.left];
                if (a == 255)
                    row[px] = colour;
                else if (a != 0)
                    row[px] = blend(row[px], colour, a);
            }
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
