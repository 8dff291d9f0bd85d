// The Win32 text calls: DrawTextA, TextOutA, GetTextExtentPoint32A, GetTextMetricsA and the
// dialog base-unit measure GdiGetCharDimensions.
#include "win32/gdi_text.h"

#include "gdi/device_context.h"
#include "gdi/text/dc_text.h"
#include "gdi/text/text_block.h"

#include <cstring>
#include <optional>

using namespace plat::gdi;
using namespace plat::gdi::text;

// Callers pass their own record and fill_metrics overwrites all of it, so the size must match:
// eleven 4-byte fields, four characters and five bytes make 53, padded to 56.
static_assert(sizeof(TEXTMETRICA) == 56, "TEXTMETRICA has the system's layout");

namespace {

constexpr BYTE easteurope_charset = 238; // every text is Windows-1250

// A count of -1 means zero-terminated text, with null read as empty. Null is also accepted with a
// count of zero; other negative counts, or null with a positive count, give no value.
std::optional<std::string_view> text_of(LPCSTR text, int count) {
    if (count == -1) return text ? std::string_view(text) : std::string_view();
    if (count < 0 || (!text && count > 0)) return std::nullopt;
    return std::string_view(text, static_cast<std::size_t>(count));
}

// Left and top have no bits of their own in the Win32 flags, so they are what remains when no
// other alignment is set. Centring wins if it is combined with right or bottom.
TextFormat format_from(UINT flags) {
    TextFormat format;
    format.layout.single_line = flags & DT_SINGLELINE;
    format.layout.word_break = flags & DT_WORDBREAK;
    format.layout.prefix = !(flags & DT_NOPREFIX);
    format.horizontal = (flags & DT_CENTER)  ? Align::center
                        : (flags & DT_RIGHT) ? Align::end
                                             : Align::start;
    format.vertical = (flags & DT_VCENTER)  ? Align::center
                      : (flags & DT_BOTTOM) ? Align::end
                                            : Align::start;
    format.clip = !(flags & DT_NOCLIP);
    format.external_leading = flags & DT_EXTERNALLEADING;
    return format;
}

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

void fill_metrics(const plat::gdi::text::Font& font, const DeviceContext& dc, TEXTMETRICA& tm) {
    const FontMetrics& m = font.metrics();
    const plat::gdi::Font* object = find<plat::gdi::Font>(dc.state.font);
    // The high four bits of lfPitchAndFamily hold the family; the pitch bits are dropped because
    // the pitch is taken from the realised face.
    const BYTE family = object ? (object->request.lfPitchAndFamily & 0xF0) : FF_SWISS;
    tm = {};
    tm.tmHeight = m.height;
    tm.tmAscent = m.ascent;
    tm.tmDescent = m.descent;
    tm.tmInternalLeading = m.internal_leading;
    tm.tmExternalLeading = m.external_leading;
    tm.tmAveCharWidth = m.average_char_width;
    tm.tmMaxCharWidth = m.max_char_width;
    tm.tmWeight = m.weight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = static_cast<CHAR>(0xFF);
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = ' ';
    tm.tmItalic = m.italic;
    tm.tmUnderlined = m.underline;
    tm.tmStruckOut = m.strikeout;
    // Despite its name, TMPF_FIXED_PITCH is set for variable-pitch fonts, hence the inverted test.
    // A proportional Swiss face reports 0x27.
    tm.tmPitchAndFamily =
        BYTE((m.fixed_pitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE | family);
    tm.tmCharSet = easteurope_charset;
}

} // namespace

int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT flags) {
    return with_dc(hdc, 0, [&](DeviceContext& dc) {
        const std::optional<std::string_view> s = text_of(text, count);
        if (!s || !rect) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const auto font = selected_font(dc);
        if (!font) return 0;
        const TextFormat format = format_from(flags);
        const Rect box = dc.to_surface(Rect{rect->left, rect->top, rect->right, rect->bottom});
        // Measuring passes no target, so nothing is painted. Only the width and height of the
        // result are used, because its position is in surface coordinates while the caller's
        // rectangle keeps its own left and top.
        if (flags & DT_CALCRECT) {
            const TextPlacement placed = place_text(*font, *s, box, format, nullptr);
            rect->right = rect->left + placed.bounds.width();
            rect->bottom = rect->top + placed.bounds.height();
            return placed.height;
        }
        // The target only views the clip rectangles, so the region stays in a local until drawing
        // is done.
        const Region clip = dc.clip_region();
        // Unless the mode is opaque, the background stays empty and place_text skips filling the
        // line boxes.
        std::optional<Pixel> background;
        if (dc.state.bk_mode == OPAQUE) background = pixel_from_colorref(dc.state.bk_color);
        const TextTarget target{dc.surface(), clip.rects(),
                                pixel_from_colorref(dc.state.text_color), background};
        return place_text(*font, *s, box, format, &target).height;
    });
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
    return with_dc(hdc, FALSE, [&](DeviceContext& dc) {
        // Unlike DrawTextA, this call does not take -1 for zero-terminated text: any negative
        // count is an error.
        if (count < 0 || (!text && count > 0)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return text_out(dc, x, y, std::string_view(text, std::size_t(count)), nullptr, true)
                   ? TRUE
                   : FALSE;
    });
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size) {
    return with_dc(hdc, FALSE, [&](DeviceContext& dc) {
        if (count < 0 || !size || (!text && count > 0)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const auto font = selected_font(dc);
        if (!font) return FALSE;
        // The text is measured as one run, so the height is one cell whatever it contains. Empty
        // text gives a width of zero and still the full height.
        size->cx = font->text_width(std::string_view(text, std::size_t(count)));
        size->cy = font->metrics().height;
        return TRUE;
    });
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics) {
    return with_dc(hdc, FALSE, [&](DeviceContext& dc) {
        if (!metrics) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const auto font = selected_font(dc);
        if (!font) return FALSE;
        fill_metrics(*font, dc, *metrics);
        return TRUE;
    });
}

// Both output pointers are optional; the return value is the average width, or 0 when no font is
// available.
LONG GdiGetCharDimensions(HDC hdc, LPTEXTMETRICA metrics, LONG* height) {
    return with_dc(hdc, LONG(0), [&](DeviceContext& dc) -> LONG {
        const auto font = selected_font(dc);
        if (!font) return 0;
        if (metrics) fill_metrics(*font, dc, *metrics);
        if (height) *height = font->metrics().height;
        // The 52 letters are averaged with rounding to the nearest pixel: dividing by 26 gives
        // twice the average, and adding 1 before halving rounds it. A width of 350 gives 13, then
        // 14 / 2 = 7. This differs from tmAveCharWidth, which weights letters by frequency.
        return (font->text_width(alphabet) / 26 + 1) / 2;
    });
}
