#include "gdi/text/font_library.h"
#include "gdi/text/text_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace plat::gdi;
using namespace plat::gdi::text;

namespace {

constexpr Pixel paper = 0xCBD0DE;
constexpr Pixel ink = 0x000000;

struct Canvas {
    int width, height;
    std::vector<Pixel> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h, paper) {}
    Surface surface() { return {pixels.data(), width, height, width}; }
    Pixel at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }

    // The smallest rectangle holding every pixel that is not paper; empty when none.
    Rect ink_box() const {
        Rect box{width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y) != paper) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }
};

std::shared_ptr<const Font> font(const char* face, int height, int weight = 400) {
    FontRequest r;
    r.face = face;
    r.height = height;
    r.weight = weight;
    auto f = FontLibrary::instance().open(r);
    EXPECT_TRUE(f);
    return f;
}

TextPlacement draw(Canvas& canvas, const Font& f, std::string_view text, Rect box,
                   TextFormat format, std::vector<Rect> clip = {}) {
    if (clip.empty()) clip.push_back({0, 0, canvas.width, canvas.height});
    const TextTarget target{canvas.surface(), clip, ink, std::nullopt};
    return place_text(f, text, box, format, &target);
}

TextFormat single(Align h, Align v) {
    TextFormat format;
    format.layout.single_line = true;
    format.horizontal = h;
    format.vertical = v;
    return format;
}

} // namespace

TEST(TextBlock, InkStaysInsideTheClip) {
    const auto f = font("Arial CE", -13, 700);
    const std::string caption = "Przerwij aktualizacj\xEA";
    // Clipped by the device's clip rectangles, and by the text rectangle.
    const std::vector<Rect> clips = {{10, 0, 40, 30}, {60, 5, 70, 12}};
    Canvas by_device(120, 30);
    draw(by_device, *f, caption, {0, 0, 120, 30}, single(Align::start, Align::center), clips);
    Canvas by_box(120, 30);
    draw(by_box, *f, caption, {5, 8, 50, 20}, single(Align::start, Align::start));

    int inside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool in_clip = std::any_of(clips.begin(), clips.end(), [&](const Rect& r) {
                return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            });
            if (by_device.at(x, y) != paper) {
                EXPECT_TRUE(in_clip) << x << "," << y;
                ++inside;
            }
            if (by_box.at(x, y) != paper) {
                EXPECT_TRUE(x >= 5 && x < 50 && y >= 8 && y < 20) << x << "," << y;
            }
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(by_box.ink_box().right, 50); // the caption runs on past the box
}

TEST(TextBlock, NoClipLetsTextRunPastTheBox) {
    const auto f = font("MS Sans Serif", -12);
    Canvas canvas(200, 20);
    TextFormat format = single(Align::start, Align::start);
    format.clip = false;
    draw(canvas, *f, "Aktualizacja programu", {0, 0, 30, 5}, format);
    EXPECT_GT(canvas.ink_box().right, 60);
    EXPECT_GT(canvas.ink_box().bottom, 8);
}

TEST(TextBlock, AlignedTextPutsItsInkWhereItBelongs) {
    const auto f = font("Arial CE", -13, 700);
    const std::string caption = "Dalej >";
    const int width = f->text_width(caption);
    const int height = f->metrics().height;
    Canvas reference(200, 60);
    draw(reference, *f, caption, {0, 0, 200, 60}, single(Align::start, Align::start));
    const Rect at_origin = reference.ink_box();

    const Rect box{17, 9, 17 + 148, 9 + 23}; // a button of 148 by 23
    struct Case {
        Align h, v;
        int dx, dy; // where the text cell's top-left belongs
    };
    const Case cases[] = {
        {Align::center, Align::center, box.left + (box.width() - width) / 2,
         box.top + (box.height() - height) / 2},
        {Align::end, Align::center, box.right - width, box.top + (box.height() - height) / 2},
        {Align::start, Align::end, box.left, box.bottom - height},
    };
    for (const Case& c : cases) {
        Canvas canvas(200, 60);
        draw(canvas, *f, caption, box, single(c.h, c.v));
        const Rect got = canvas.ink_box();
        EXPECT_NEAR(got.left, at_origin.left + c.dx, 1);
        EXPECT_NEAR(got.right, at_origin.right + c.dx, 1);
        EXPECT_NEAR(got.top, at_origin.top + c.dy, 1);
        EXPECT_NEAR(got.bottom, at_origin.bottom + c.dy, 1);
    }
    // The centred ink is balanced in the box to within a pixel or two (side bearings differ).
    Canvas centred(200, 60);
    draw(centred, *f, "HOH", box, single(Align::center, Align::center));
    const Rect got = centred.ink_box();
    EXPECT_NEAR(got.left - box.left, box.right - got.right, 2);
}

TEST(TextBlock, VerticalPlacementNeedsASingleLine) {
    const auto f = font("Trebuchet", -15, 700);
    Canvas canvas(200, 40);
    TextFormat format;
    format.vertical = Align::center; // ignored without single-line
    const TextPlacement placed = draw(canvas, *f, "Tytu\xB3", {12, 3, 200, 22}, format);
    EXPECT_EQ(placed.height, f->metrics().height);
    EXPECT_LE(canvas.ink_box().top, 3 + f->metrics().ascent - 9);
    EXPECT_GE(canvas.ink_box().top, 3);

    // Single line: the result is the offset of the text's bottom from the box's top.
    Canvas other(200, 40);
    const TextPlacement centred =
        draw(other, *f, "Tytu\xB3", {0, 0, 200, 40}, single(Align::start, Align::center));
    EXPECT_EQ(centred.height, (40 - f->metrics().height) / 2 + f->metrics().height);
}

TEST(TextBlock, PrefixUnderlinesTheMarkedLetter) {
    const auto f = font("MS Sans Serif", -12);
    Canvas plain(100, 20), marked(100, 20);
    draw(plain, *f, "Przerwij", {2, 2, 100, 20}, single(Align::start, Align::start));
    draw(marked, *f, "&Przerwij", {2, 2, 100, 20}, single(Align::start, Align::start));
    const int row = 2 + f->metrics().ascent + f->metrics().underline_offset;
    std::set<int> changed_rows;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            if (plain.at(x, y) != marked.at(x, y)) {
                changed_rows.insert(y);
                EXPECT_LT(x, 2 + f->advance('P')) << "only under the P";
            }
    EXPECT_EQ(changed_rows, std::set<int>{row});
    for (int x = 2; x < 2 + f->advance('P'); ++x)
        EXPECT_EQ(marked.at(x, row), ink);

    // "&&" draws one ampersand and underlines nothing.
    Canvas literal(100, 20), ampersand(100, 20);
    draw(literal, *f, "A && B", {2, 2, 100, 20}, single(Align::start, Align::start));
    TextFormat no_prefix = single(Align::start, Align::start);
    no_prefix.layout.prefix = false;
    draw(ampersand, *f, "A & B", {2, 2, 100, 20}, no_prefix);
    EXPECT_EQ(literal.pixels, ampersand.pixels);
}

TEST(TextBlock, WordBreakWrapsWithinTheWidth) {
    const auto f = font("MS Sans Serif", -12);
    const std::string note =
        "Uwaga: Je\x9Cli nie korzystasz z serwera proxy, naci\x9Cnij przycisk Dalej.";
    Canvas canvas(300, 100);
    TextFormat format;
    format.layout.word_break = true;
    format.clip = false;
    const Rect box{4, 4, 124, 100};
    const TextPlacement placed = draw(canvas, *f, note, box, format);
    const Rect got = canvas.ink_box();
    EXPECT_LE(got.right, box.right);
    EXPECT_GE(placed.height, 3 * f->metrics().height);
    EXPECT_GT(got.bottom - got.top, 2 * f->metrics().height);
    EXPECT_LE(placed.bounds.right, box.right);
    EXPECT_EQ(placed.bounds.bottom, box.top + placed.height);
}

TEST(TextBlock, OpaqueBackgroundFillsEachLineCell) {
    const auto f = font("MS Sans Serif", -12);
    Canvas canvas(100, 40);
    const std::vector<Rect> clip = {{0, 0, 100, 40}};
    const TextTarget target{canvas.surface(), clip, ink, Pixel{0xF5F5F5}};
    TextFormat format;
    format.horizontal = Align::center;
    place_text(*f, "ab\nabcd", {0, 0, 100, 40}, format, &target);
    const int h = f->metrics().height;
    const int w1 = f->text_width("ab"), w2 = f->text_width("abcd");
    EXPECT_EQ(canvas.at((100 - w1) / 2, 0), 0xF5F5F5u);
    EXPECT_EQ(canvas.at((100 - w1) / 2 - 1, 0), paper);
    EXPECT_EQ(canvas.at((100 - w2) / 2, h), 0xF5F5F5u);
    EXPECT_EQ(canvas.at((100 - w2) / 2 + w2 - 1, 2 * h - 1), 0xF5F5F5u);
    EXPECT_EQ(canvas.at(50, 2 * h), paper);
}

TEST(TextBlock, CalculationDrawsNothingAndMeasuresTheLines) {
    const auto f = font("MS Sans Serif", -12);
    TextFormat format;
    format.layout.word_break = true;
    const TextPlacement placed =
        place_text(*f, "aaa bbb\nc", {10, 20, 10 + f->text_width("aaa bbb"), 30}, format, nullptr);
    EXPECT_EQ(placed.bounds.left, 10);
    EXPECT_EQ(placed.bounds.top, 20);
    EXPECT_EQ(placed.bounds.right, 10 + f->text_width("aaa bbb"));
    EXPECT_EQ(placed.bounds.bottom, 20 + 2 * f->metrics().height);
}
