#include "gdi/text/text_layout.h"

#include <gtest/gtest.h>

using namespace plat::gdi::text;

namespace {

// Every character one pixel wide: widths are character counts.
const AdvanceOf one_each = [](unsigned char) { return 1; };

std::vector<std::string> texts(const std::vector<LayoutLine>& lines) {
    std::vector<std::string> out;
    for (const LayoutLine& line : lines)
        out.push_back(line.text);
    return out;
}

} // namespace

TEST(TextLayout, PrefixesUnderlineTheNextCharacterAndDoubleAmpersandIsLiteral) {
    struct Case {
        const char* source;
        bool prefix;
        const char* shown;
        std::vector<int> underlined;
    };
    const Case cases[] = {
        {"&Przerwij", true, "Przerwij", {0}},
        {"Dal&ej >", true, "Dalej >", {3}},
        {"A && B", true, "A & B", {}},
        {"&&&x", true, "&x", {1}},
        {"end&", true, "end", {}},
        {"A & B", false, "A & B", {}},
    };
    for (const Case& c : cases) {
        const auto lines =
            layout_lines(c.source, {.single_line = true, .prefix = c.prefix}, 100, one_each);
        ASSERT_EQ(lines.size(), 1u) << c.source;
        EXPECT_EQ(lines[0].text, c.shown) << c.source;
        EXPECT_EQ(lines[0].underlined, c.underlined) << c.source;
        EXPECT_EQ(lines[0].width, static_cast<int>(std::string(c.shown).size())) << c.source;
    }
}

TEST(TextLayout, LineBreaksSplitUnlessSingleLine) {
    EXPECT_EQ(texts(layout_lines("a\r\nb\nc\rd", {}, 100, one_each)),
              (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(texts(layout_lines("a\nb\n", {}, 100, one_each)),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(texts(layout_lines("a\nb", {.single_line = true}, 100, one_each)),
              (std::vector<std::string>{"a\nb"}));
    EXPECT_EQ(texts(layout_lines("", {}, 100, one_each)), (std::vector<std::string>{""}));
}

TEST(TextLayout, WordBreakWrapsBetweenWordsWithinTheWidth) {
    struct Case {
        const char* source;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},     {"aaa bbb ccc", 6, {"aaa", "bbb", "ccc"}},
        {"aaa   bbb", 5, {"aaa", "bbb"}},           // spaces at the break are dropped
        {"  aaa bbb", 20, {"  aaa bbb"}},           // leading spaces stay
        {"abcdefghij xy", 4, {"abcdefghij", "xy"}}, // a long word keeps its own line
        {"aa bb\ncc dd", 5, {"aa bb", "cc dd"}},    {"aa bb cc", 0, {"aa", "bb", "cc"}},
    };
    for (const Case& c : cases) {
        const auto lines = layout_lines(c.source, {.word_break = true}, c.width, one_each);
        EXPECT_EQ(texts(lines), c.lines) << c.source << " in " << c.width;
    }
}

TEST(TextLayout, WrappedLinesKeepTheirPrefixMarks) {
    const auto lines = layout_lines("ab &cd e&f", {.word_break = true}, 3, one_each);
    ASSERT_EQ(texts(lines), (std::vector<std::string>{"ab", "cd", "ef"}));
    EXPECT_TRUE(lines[0].underlined.empty());
    EXPECT_EQ(lines[1].underlined, std::vector<int>{0});
    EXPECT_EQ(lines[2].underlined, std::vector<int>{1});
}
