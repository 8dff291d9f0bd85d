// Breaks a text into the lines a formatted draw shows: mnemonic prefixes resolved, line
// breaks honoured, long lines wrapped between words. Knows nothing of pixels but advances.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::gdi::text {

struct LayoutOptions {
    bool single_line = false; // line breaks are ordinary characters
    bool word_break = false;  // wrap between words at the width
    bool prefix = true;       // "&x" underlines x, "&&" is a literal "&"
};

struct LayoutLine {
    std::string text; // the characters drawn, prefixes removed
    int width = 0;
    std::vector<int> underlined; // positions in `text` marked by a prefix
};

using AdvanceOf = std::function<int(unsigned char)>;

// At least one line, also for an empty text. A word wider than `width` keeps its own line
// and overflows; a clip at the rectangle takes care of it.
std::vector<LayoutLine> layout_lines(std::string_view cp1250, const LayoutOptions& options,
                                     int width, const AdvanceOf& advance);

} // namespace plat::gdi::text
