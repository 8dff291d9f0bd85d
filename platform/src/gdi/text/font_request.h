// What a caller asks of a font: the fields of a logical font that choose a face and a size.
// The font library turns a request into a Font (face file, pixel size, glyph cache).
#pragma once

#include <string>

namespace plat::gdi::text {

// The generic family a request falls back to when its face name is not installed.
enum class GenericFamily { any, serif, sans_serif, monospace, script, decorative };

struct FontRequest {
    // Negative: the character (em) height in pixels. Positive: the cell height, ascent plus
    // descent. Zero: the default size.
    int height = 0;
    int weight = 400; // 100 thin ... 400 normal ... 700 bold ... 900 black; 0 is normal
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    bool antialiased = true; // false: one-bit glyphs, no grey edges
    GenericFamily generic = GenericFamily::any;
    std::string face; // Windows-1250 face name; empty: the generic family's default

    friend auto operator<=>(const FontRequest&, const FontRequest&) = default;
};

} // namespace plat::gdi::text
