/*
 * Lays out a text, measures it, and paints it if a target is given. Measuring and drawing share
 * the same lines and advances, so a measured size fits what is later drawn with the same box and
 * format. Each line is painted background first, then glyphs, then underlines.
 */
#include "gdi/text/text_block.h"

#include "gdi/region.h"
#include "gdi/text/text_painter.h"

#include <algorithm>
#include <vector>

namespace plat::gdi::text {
namespace {

// A size larger than the room overflows instead of being clamped: start 10, room 20 and size 30
// give 5 when centred and 0 at the end.
int aligned(Align align, int start, int room, int size) {
    switch (align) {
    case Align::center:
        return start + (room - size) / 2;
    case Align::end:
        return start + room - size;
    case Align::start:
        break;
    }
    return start;
}

std::vector<Rect> clipped_to(std::span<const Rect> clip, const Rect& box) {
    std::vector<Rect> out;
    for (const Rect& r : clip) {
        const Rect c = intersect(r, box);
        if (!c.empty()) out.push_back(c);
    }
    return out;
}

} // namespace

TextPlacement place_text(const Font& font, std::string_view cp1250, const Rect& box,
                         const TextFormat& format, const TextTarget* target) {
    const std::vector<LayoutLine> lines =
        layout_lines(cp1250, format.layout, box.width(),
                     [&font](unsigned char byte) { return font.advance(byte); });
    const FontMetrics& m = font.metrics();
    const int line_height = m.height + (format.external_leading ? m.external_leading : 0);
    const int total = line_height * static_cast<int>(lines.size());

    int widest = 0;
    for (const LayoutLine& line : lines)
        widest = std::max(widest, line.width);
    TextPlacement placement;
    placement.bounds = {box.left, box.top, box.left + widest, box.top + total};

    int y = box.top;
    if (format.layout.single_line) y = aligned(format.vertical, box.top, box.height(), total);
    // With a box 40 high and a text of 16, bottom placement returns 40 and centring returns 28,
    // the 12 rows above included.
    placement.height =
        format.layout.single_line && format.vertical != Align::start ? y + total - box.top : total;
    if (!target) return placement;

    // Declared outside the condition because clip may view it for as long as the painter is in
    // use.
    std::vector<Rect> own_clip;
    std::span<const Rect> clip = target->clip;
    if (format.clip) {
        own_clip = clipped_to(target->clip, box);
        clip = own_clip;
    }
    const TextPainter painter(target->surface, clip);
    for (const LayoutLine& line : lines) {
        const int x = aligned(format.horizontal, box.left, box.width(), line.width);
        if (target->background)
            painter.fill({x, y, x + line.width, y + line_height}, *target->background);
        const int baseline = y + m.ascent;
        painter.draw_run(font, x, baseline, line.text, target->colour);
        for (const int index : line.underlined) {
            // The underline starts where the text before the marked character ends.
            const int at = x + font.text_width(std::string_view(line.text).substr(0, index));
            painter.underline_char(font, at, baseline, static_cast<unsigned char>(line.text[index]),
                                   target->colour);
        }
        y += line_height;
    }
    return placement;
}

} // namespace plat::gdi::text
