/*
 * Turns a matched face file into a font at one pixel size, and its bytes into cached coverage
 * bitmaps, through FreeType. Font::open settles the em size and sets it on the face, then
 * load_metrics scales the font tables by it; both apply the same ascent-plus-descent rule, so that
 * a requested cell height and the reported one agree up to rounding. Glyphs are rendered later,
 * when glyph() first meets a byte, and text_width goes through it as well. Rendering reuses the
 * face's single glyph slot, so it runs under a mutex, while finished glyphs are read without it.
 */
#include "gdi/text/font.h"

#include "text/cp1250.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace plat::gdi::text {
namespace {

// The em size of a request that names no height.
constexpr int default_em_pixels = 12;
// Far beyond any dialog; keeps a hostile height from asking for gigantic glyph bitmaps.
constexpr int max_em_pixels = 1024;

int scaled(long font_units, double scale) {
    return static_cast<int>(std::lround(font_units * scale));
}

// The average character width of a face: the weighted mean of the lower-case letters and the
// space by their frequency in English text, in font units. Old faces store this value in
// their OS/2 table and Windows reports it; newer faces store the mean of all glyphs there
// instead, which is far wider, so the value is worked out the old way for every face.
long weighted_average_width(FT_Face face) {
    // The letter weights add up to 834 and the space brings them to 1000, hence the final
    // division: a face whose advances are all 600 units averages 600.
    static constexpr int weights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3,  6, 35, 20,
                                        56, 56, 17, 4,  49,  56, 71, 31, 10, 18, 3, 18, 2};
    constexpr int space_weight = 166;
    const auto width_of = [face](char32_t c) -> long {
        FT_Fixed advance = 0;
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (index == 0 || FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &advance) != 0) return -1;
        return advance;
    };
    // A missing space gives -1 * 166, so the sign of the sum alone shows the failure. A face
    // lacking any of the 27 characters yields -1, and load_metrics then falls back to other
    // values.
    long sum = width_of(U' ') * space_weight;
    if (sum < 0) return -1;
    for (int i = 0; i < 26; ++i) {
        const long w = width_of(U'a' + i);
        if (w < 0) return -1;
        sum += w * weights[i];
    }
    return sum / 1000;
}

bool is_control(char32_t code_point) {
    return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

} // namespace

std::unique_ptr<Font> Font::open(std::shared_ptr<FT_LibraryRec_> library,
                                 const FaceLocation& location, const FontRequest& request) {
    FT_Face face = nullptr;
    if (FT_New_Face(library.get(), location.file.c_str(), location.index, &face) != 0)
        return nullptr;
    // From here the Font owns the face, so each early return below closes it through the
    // destructor.
    std::unique_ptr<Font> font(new Font);
    font->library_ = std::move(library);
    font->face_ = face;
    font->family_ = location.family;
    font->antialiased_ = request.antialiased;
    font->synthetic_bold_ = location.embolden;
    font->synthetic_italic_ = location.oblique;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;

    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool has_win_metrics = os2 && os2->usWinAscent + os2->usWinDescent > 0;
    // The cell is measured in font units because the pixel size is not known yet.
    const long cell_units =
        has_win_metrics ? os2->usWinAscent + os2->usWinDescent : face->ascender - face->descender;
    double em = default_em_pixels;
    // A negative height is the em itself; it is converted to double before the sign changes, so
    // even the lowest int does not overflow. A positive height is a cell height to be scaled down:
    // 16 pixels with 2048 units per em and a cell of 2288 units give 14.32, so an em of 14.
    if (request.height < 0)
        em = -double(request.height);
    else if (request.height > 0 && cell_units > 0)
        em = double(request.height) * face->units_per_EM / cell_units;
    font->pixel_size_ = static_cast<int>(std::lround(std::clamp(em, 1.0, double(max_em_pixels))));
    if (FT_Set_Pixel_Sizes(face, 0, font->pixel_size_) != 0) return nullptr;
    if (font->synthetic_italic_) {
        FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000}; // x += 0.21 y
        FT_Set_Transform(face, &shear, nullptr);
    }
    font->load_metrics(request);
    // These two come from the matched location, which load_metrics does not see. An emboldened
    // face reports 700 because location.weight is still that of the lighter file.
    font->metrics_.italic = location.italic || font->synthetic_italic_;
    font->metrics_.weight = font->synthetic_bold_ ? 700 : location.weight;
    return font;
}

Font::~Font() {
    // The destructor body runs before the members are destroyed, so the face is closed while
    // library_ still holds its library.
    if (face_) FT_Done_Face(face_);
}

// Cell metrics follow the Windows rules for TrueType faces: ascent and descent are the OS/2
// table's Windows values scaled to the em size, so metric-compatible faces give the line
// heights the dialogs were laid out for.
void Font::load_metrics(const FontRequest& request) {
    const FT_Face face = face_;
    const double scale = double(pixel_size_) / face->units_per_EM;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const TT_HoriHeader* hhea =
        static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const bool has_win_metrics = os2 && os2->usWinAscent + os2->usWinDescent > 0;
    // FreeType's descender is negative below the baseline, whereas the Windows value is a positive
    // distance, hence the minus sign.
    const long win_ascent = has_win_metrics ? os2->usWinAscent : face->ascender;
    const long win_descent = has_win_metrics ? os2->usWinDescent : -face->descender;

    FontMetrics& m = metrics_;
    m.ascent = scaled(win_ascent, scale);
    m.descent = scaled(win_descent, scale);
    // Ascent and descent are rounded separately and then added, so the three values stay
    // consistent. At an em of 14 with 2048 units, 1854 and 434 units become 13 and 3, a height of
    // 16.
    m.height = m.ascent + m.descent;
    m.internal_leading = std::max(0, m.height - pixel_size_);
    if (hhea) {
        // The part of the line gap that the Windows cell already covers is taken off. A gap of 100
        // with a Windows cell of 2350 units and a header cell of 2300 leaves 50; a negative rest
        // becomes zero.
        const long gap =
            hhea->Line_Gap - ((win_ascent + win_descent) - (hhea->Ascender - hhea->Descender));
        m.external_leading = std::max(0, scaled(gap, scale));
    }
    const int bold_extra = synthetic_bold_ ? 1 : 0;
    long average = weighted_average_width(face);
    if (average <= 0)
        average = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : face->max_advance_width / 2;
    m.average_char_width = scaled(average, scale) + bold_extra;
    m.max_char_width = scaled(face->max_advance_width, scale) + bold_extra;
    m.fixed_pitch = FT_IS_FIXED_WIDTH(face);
    m.underline = request.underline;
    m.strikeout = request.strikeout;

    m.underline_thickness = std::max(1, scaled(face->underline_thickness, scale));
    // FreeType gives the centre of the underline, so half the thickness is taken off to reach its
    // top: a centre 4 rows down and a thickness of 3 give 3. The next line keeps the stroke within
    // the descent, but at least one row below the baseline even when the descent is too small for
    // it.
    const int below = scaled(-face->underline_position, scale) - m.underline_thickness / 2;
    m.underline_offset = std::max(1, std::min(below, m.descent - m.underline_thickness));
    if (os2 && os2->yStrikeoutSize > 0) {
        m.strikeout_thickness = std::max(1, scaled(os2->yStrikeoutSize, scale));
        m.strikeout_offset = scaled(os2->yStrikeoutPosition, scale);
    } else {
        m.strikeout_thickness = m.underline_thickness;
        m.strikeout_offset = m.ascent / 3;
    }
}

// The acquire load pairs with the release store below, so a thread that sees the pointer also sees
// the finished glyph. An entry is never replaced once published, so the reference stays valid as
// long as the font.
const Glyph& Font::glyph(unsigned char byte) const {
    if (const Glyph* ready = ready_[byte].load(std::memory_order_acquire)) return *ready;
    std::lock_guard lock(rasterising_);
    // Another thread may have made the glyph while this one waited. The mutex already orders the
    // two, so a relaxed load is enough.
    if (const Glyph* ready = ready_[byte].load(std::memory_order_relaxed)) return *ready;
    glyphs_[byte] = rasterise(byte);
    ready_[byte].store(glyphs_[byte].get(), std::memory_order_release);
    return *glyphs_[byte];
}

std::unique_ptr<Glyph> Font::rasterise(unsigned char byte) const {
    auto glyph = std::make_unique<Glyph>();
    const char32_t code_point = plat::text::unicode_from_cp1250(byte);
    // Control characters take no room and leave no ink.
    if (is_control(code_point)) return glyph;

    // Index 0 is the face's own missing-character glyph; it is loaded and measured like any other.
    const FT_UInt index = FT_Get_Char_Index(face_, code_point);
    glyph->missing = index == 0;
    const FT_Int32 load =
        FT_LOAD_NO_BITMAP | (antialiased_ ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    // A glyph that fails to load keeps an advance of zero, while one that only fails to render
    // below keeps its advance and has no bitmap.
    if (FT_Load_Glyph(face_, index, load) != 0) return glyph;
    FT_GlyphSlot slot = face_->glyph;
    FT_Pos advance = slot->advance.x;
    if (synthetic_bold_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // A simulated bold face: strokes a pixel wider (more in large sizes), the pen as much
        // further.
        const FT_Pos strength = 64 * std::max(1, pixel_size_ / 24);
        // Only the horizontal strength is set, so the glyph does not grow taller. Strengths are in
        // 1/64 pixel: an em of 14 gives 64, one pixel, and an em of 48 gives 128, two pixels.
        FT_Outline_EmboldenXY(&slot->outline, strength, 0);
        advance += strength;
    }
    // Rounds from 1/64 pixels to the nearest whole one: 480, which is 7.5 pixels, becomes 8.
    glyph->advance = static_cast<int>((advance + 32) >> 6);
    if (FT_Render_Glyph(slot, antialiased_ ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
        return glyph;

    const FT_Bitmap& bitmap = slot->bitmap;
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    glyph->width = static_cast<int>(bitmap.width);
    glyph->height = static_cast<int>(bitmap.rows);
    glyph->coverage.resize(static_cast<std::size_t>(glyph->width) * glyph->height);
    glyph->spans.reserve(glyph->height);
    for (int y = 0; y < glyph->height; ++y) {
        // With a negative pitch the buffer starts at the bottom row, so the rows are read
        // backwards to keep coverage top row first.
        const unsigned char* row =
            bitmap.pitch >= 0
                ? bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch
                : bitmap.buffer + std::ptrdiff_t(glyph->height - 1 - y) * -bitmap.pitch;
        std::uint8_t* out = glyph->coverage.data() + std::ptrdiff_t(y) * glyph->width;
        // The span starts inverted so that the first inked pixel sets both ends: ink in columns 2
        // and 5 gives 2 to 6. A row without ink is stored as 0 to 0, which keeps one span for each
        // row.
        Glyph::Span span{std::uint16_t(glyph->width), 0};
        for (int x = 0; x < glyph->width; ++x) {
            // One-bit rows hold eight pixels a byte, leftmost in the highest bit: column 10 is bit
            // 0x20 of byte 1. They are widened to 0 or 255 so both modes share one format.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else
                out[x] = row[x];
            if (out[x] != 0) {
                span.begin = std::min(span.begin, std::uint16_t(x));
                span.end = std::uint16_t(x + 1);
            }
        }
        glyph->spans.push_back(span.end > 0 ? span : Glyph::Span{});
    }
    return glyph;
}

// Adds up whole-pixel advances without kerning. Measuring rasterises bytes not yet cached.
int Font::text_width(std::string_view cp1250) const {
    int width = 0;
    for (const char c : cp1250)
        width += advance(static_cast<unsigned char>(c));
    return width;
}

} // namespace plat::gdi::text
