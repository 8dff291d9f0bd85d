/*
 * Draws a line of text for a device context by turning its selected logical font into a request,
 * opening that through the font library and handing the glyph run to a painter. Positions and the
 * optional clip arrive in logical coordinates and are converted to surface ones before painting.
 */
#include "gdi/text/dc_text.h"

#include "gdi/text/font_library.h"
#include "gdi/text/text_painter.h"

#include <cstring>

namespace plat::gdi::text {
namespace {

// The high four bits name the family and win over the low two pitch bits, which count only when no
// family matches: 0x22 gives sans serif, 0x01 gives monospace.
GenericFamily generic_of(BYTE pitch_and_family) {
    switch (pitch_and_family & 0xF0) {
    case FF_ROMAN:
        return GenericFamily::serif;
    case FF_SWISS:
        return GenericFamily::sans_serif;
    case FF_MODERN:
        return GenericFamily::monospace;
    case 0x40:
        return GenericFamily::script; // FF_SCRIPT
    case 0x50:
        return GenericFamily::decorative; // FF_DECORATIVE
    default:
        break;
    }
    return (pitch_and_family & 0x03) == FIXED_PITCH ? GenericFamily::monospace : GenericFamily::any;
}

} // namespace

FontRequest request_from(const LOGFONTA& logical) {
    FontRequest request;
    request.height = logical.lfHeight;
    request.weight = logical.lfWeight > 0 ? logical.lfWeight : 400;
    request.italic = logical.lfItalic != 0;
    request.underline = logical.lfUnderline != 0;
    request.strikeout = logical.lfStrikeOut != 0;
    // Default quality draws smoothed glyphs, as a system with font smoothing on does.
    request.antialiased = logical.lfQuality != NONANTIALIASED_QUALITY;
    request.generic = generic_of(logical.lfPitchAndFamily);
    // The length is bounded because a name may fill the whole array with no terminator.
    request.face.assign(logical.lfFaceName, strnlen(logical.lfFaceName, LF_FACESIZE));
    return request;
}

std::shared_ptr<const Font> selected_font(const DeviceContext& dc) {
    // A handle that finds no font object falls back to a default request instead of failing.
    const gdi::Font* object = find<gdi::Font>(dc.state.font);
    return FontLibrary::instance().open(object ? request_from(object->request) : FontRequest{});
}

bool text_out(DeviceContext& dc, int x, int y, std::string_view cp1250, const Rect* clip,
              bool fill_cell) {
    const std::shared_ptr<const Font> font = selected_font(dc);
    if (!font) return false;
    // A local copy, so narrowing it by `clip` leaves the context's own clipping alone.
    Region region = dc.clip_region();
    if (clip) region.intersect(dc.to_surface(*clip));
    const TextPainter painter(dc.surface(), region.rects());
    const Point at = dc.to_surface(x, y);
    const FontMetrics& m = font->metrics();
    if (fill_cell && dc.state.bk_mode == OPAQUE)
        painter.fill({at.x, at.y, at.x + font->text_width(cp1250), at.y + m.height},
                     pixel_from_colorref(dc.state.bk_color));
    // Drawn after the fill, which would otherwise cover the glyphs. The run is placed by its
    // baseline: a cell top of 20 with an ascent of 13 puts it at 33.
    painter.draw_run(*font, at.x, at.y + m.ascent, cp1250,
                     pixel_from_colorref(dc.state.text_color));
    return true;
}

} // namespace plat::gdi::text
