/*
 * Works in two passes. Prefixes are resolved over the whole text first, giving the drawn
 * characters and a parallel list of marks, and later positions index that result, not the source.
 * The text is then cut at line breaks, and each paragraph is either emitted whole or wrapped by
 * summed advances. Both ways end in the same step, which measures a line and rebases its marks.
 */
#include "gdi/text/text_layout.h"

namespace plat::gdi::text {
namespace {

// The text as drawn, with the positions a prefix marked.
struct Visible {
    std::string text;
    std::vector<bool> marked;
};

// With prefixes on, "a&bc&&d" becomes "abc&d" with only position 1 marked. Text and marks grow
// together, so marked[i] belongs to text[i].
Visible resolve_prefixes(std::string_view source, bool prefix) {
    Visible out;
    out.text.reserve(source.size());
    bool mark_next = false;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (prefix && c == '&' && !mark_next) {
            if (i + 1 < source.size() && source[i + 1] == '&') {
                out.text.push_back('&');
                out.marked.push_back(false);
                ++i;
            } else {
                mark_next = true; // a final lone "&" marks nothing and is not drawn
            }
            continue;
        }
        out.text.push_back(c);
        out.marked.push_back(mark_next);
        mark_next = false;
    }
    return out;
}

class LineBuilder {
public:
    LineBuilder(const Visible& visible, const AdvanceOf& advance, std::vector<LayoutLine>& lines)
        : visible_(visible), advance_(advance), lines_(lines) {}

    void emit(std::size_t begin, std::size_t end) {
        LayoutLine line;
        line.text = visible_.text.substr(begin, end - begin);
        for (std::size_t i = begin; i < end; ++i) {
            line.width += advance_(static_cast<unsigned char>(visible_.text[i]));
            // Marks become relative to the line: position 7 in a line that begins at 5 is stored
            // as 2.
            if (visible_.marked[i]) line.underlined.push_back(static_cast<int>(i - begin));
        }
        lines_.push_back(std::move(line));
    }

    // Greedy wrapping: a line ends before the space run that precedes the first word that no
    // longer fits; the spaces at the break are dropped.
    void wrap(std::size_t begin, std::size_t end, int width) {
        const std::string& s = visible_.text;
        std::size_t line_start = begin;
        std::size_t break_at = std::string::npos;
        int used = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const char c = s[i];
            if (c == ' ') {
                // Only the first space after a word is a break, so leading spaces cannot produce
                // an empty line. The first test also keeps i - 1 in range.
                if (i > line_start && s[i - 1] != ' ') break_at = i;
            } else if (used + advance_(static_cast<unsigned char>(c)) > width &&
                       break_at != std::string::npos) {
                // With advances of 1 and width 3, "ab cd" reaches c with used at 3; 3 + 1 is too
                // wide, so "ab" is emitted and the next line starts at c.
                emit(line_start, break_at);
                line_start = break_at;
                while (line_start < end && s[line_start] == ' ')
                    ++line_start;
                break_at = std::string::npos;
                used = 0;
                i = line_start - 1; // measure again from the new line's start
                continue;
            }
            used += advance_(static_cast<unsigned char>(c));
        }
        // Spaces never cause a wrap, so those at the paragraph's end stay on this line and count
        // in its width.
        emit(line_start, end);
    }

private:
    const Visible& visible_;
    const AdvanceOf& advance_;
    std::vector<LayoutLine>& lines_;
};

} // namespace

std::vector<LayoutLine> layout_lines(std::string_view cp1250, const LayoutOptions& options,
                                     int width, const AdvanceOf& advance) {
    const Visible visible = resolve_prefixes(cp1250, options.prefix);
    std::vector<LayoutLine> lines;
    LineBuilder builder(visible, advance, lines);
    const std::string& s = visible.text;
    // Here word_break and width have no effect.
    if (options.single_line) {
        builder.emit(0, s.size());
        return lines;
    }
    // An empty text goes through the loop once and gives one empty line; two line feeds alone give
    // two.
    std::size_t start = 0;
    while (true) {
        std::size_t end = s.find_first_of("\r\n", start);
        const std::size_t paragraph_end = end == std::string::npos ? s.size() : end;
        if (options.word_break)
            builder.wrap(start, paragraph_end, width);
        else
            builder.emit(start, paragraph_end);
        if (end == std::string::npos) break;
        // A CR LF pair is one break: in "a", CR, LF, "b" the break at 1 moves end to 3.
        end += (s[end] == '\r' && end + 1 < s.size() && s[end + 1] == '\n') ? 2 : 1;
        if (end >= s.size()) break; // a final line break opens no empty line
        start = end;
    }
    return lines;
}

} // namespace plat::gdi::text
