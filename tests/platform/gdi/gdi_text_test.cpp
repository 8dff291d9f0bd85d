/*
 * Checks drawing and measuring of text. Where pixels are compared, the glyphs are one-bit, so a
 * picture holds only the text, background and canvas colours and can be judged letter by letter.
 * Expected positions come from the font's own measurements or from a second canvas with the same
 * text drawn plainly, and only a few metrics are fixed numbers. Each text canvas owns its font and
 * keeps it selected until it is destroyed.
 */
#include "tests/platform/gdi/canvas.h"
#include "win32/gdi_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// One-bit glyphs, so every ink pixel has exactly the text colour.
HFONT crisp_font(const char* face, int height, int weight = FW_NORMAL) {
    // A negative height asks for the height of the characters without internal leading, so the
    // cell comes out taller than the number given.
    return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, face);
}

// The smallest rectangle of pixels that are not the background '.'.
RECT ink_box(const Picture& picture) {
    // The box starts inside out, so the first ink pixel sets all four edges through min and max.
    // Without any ink, right stays -1, which CalcRectMeasuresWithoutDrawing uses to show that
    // nothing was drawn.
    RECT box{1 << 20, 1 << 20, -1, -1};
    for (int y = 0; y < int(picture.size()); ++y)
        for (int x = 0; x < int(picture[y].size()); ++x)
            if (picture[y][x] != '.') {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                // Right and bottom lie one past the last ink pixel, as a RECT has them, so they
                // compare directly with cell edges.
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

// Takes over the font passed in and deletes it at the end, so one font must not be given to two
// canvases. The background mode starts as TRANSPARENT, which leaves the pixels between the strokes
// alone; a test that wants the cell filled sets OPAQUE itself.
class TextCanvas : public Canvas {
public:
    TextCanvas(int width, int height, HFONT f) : Canvas(width, height), font(f) {
        old_font = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
    }
    // Runs before the base class destructor, so dc still exists here. The font is deselected first
    // because an object in use by a device context must not be deleted.
    ~TextCanvas() {
        SelectObject(dc, old_font);
        DeleteObject(font);
    }
    // The -1 lets DrawTextA find the end of the string itself. Since r is a copy, a rectangle
    // computed by DT_CALCRECT would be lost here, and tests that need it call DrawTextA directly.
    int draw(const char* text, RECT r, UINT format) { return DrawTextA(dc, text, -1, &r, format); }

    HFONT font;
    HGDIOBJ old_font;
};

} // namespace

TEST(GdiText, DrawTextFollowsTheWindowOriginAndTheClipRegion) {
    TextCanvas reference(120, 30, crisp_font("MS Sans Serif", -12));
    reference.draw("Aktualizacja", {4, 4, 120, 30}, DT_SINGLELINE);

    // The same text with the origin moved: logical (14, 9) is device (4, 4).
    TextCanvas moved(120, 30, crisp_font("MS Sans Serif", -12));
    SetWindowOrgEx(moved.dc, 10, 5, nullptr);
    // The rectangle moves along with the origin: {14, 9, 130, 35} less (10, 5) is the reference's
    // {4, 4, 120, 30}.
    moved.draw("Aktualizacja", {14, 9, 130, 35}, DT_SINGLELINE);
    EXPECT_EQ(moved.picture(), reference.picture());

    // A band excluded from the clip region keeps its background.
    TextCanvas clipped(120, 30, crisp_font("MS Sans Serif", -12));
    ExcludeClipRect(clipped.dc, 20, 0, 40, 30);
    clipped.draw("Aktualizacja", {4, 4, 120, 30}, DT_SINGLELINE);
    const Picture got = clipped.picture(), want = reference.picture();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            // Outside the band every pixel must equal the reference, so a glyph cut by the band
            // keeps its other columns and the glyphs after it do not shift.
            const char expected = x >= 20 && x < 40 ? '.' : want[y][x];
            EXPECT_EQ(got[y][x], expected) << x << "," << y;
        }
}

TEST(GdiText, TextColourAndBackgroundMode) {
    for (const int mode : {TRANSPARENT, OPAQUE}) {
        TextCanvas canvas(60, 20, crisp_font("Arial CE", -13, FW_BOLD));
        SetTextColor(canvas.dc, kRed);
        SetBkColor(canvas.dc, kBlue);
        SetBkMode(canvas.dc, mode);
        EXPECT_EQ(canvas.draw("Hm", {2, 2, 60, 20}, DT_SINGLELINE), 15 /* the cell height */);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc, "Hm", 2, &size));
        const Picture p = canvas.picture();
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 60; ++x) {
                const bool in_cell = x >= 2 && x < 2 + size.cx && y >= 2 && y < 2 + size.cy;
                // Within the cell an opaque draw may leave no canvas pixel and a transparent one
                // no blue; outside it nothing may change in either mode. Testing for allowed
                // letters keeps the check independent of the glyphs' shapes.
                const std::string allowed = !in_cell ? "." : mode == OPAQUE ? "rb" : "r.";
                EXPECT_NE(allowed.find(p[y][x]), std::string::npos) << x << "," << y;
            }
        EXPECT_EQ(p[2][2 + size.cx - 1], mode == OPAQUE ? 'b' : '.'); // the cell's top corner
        int red = 0;
        for (const std::string& row : p)
            red += int(std::count(row.begin(), row.end(), 'r'));
        // The loop above would also accept a cell without any glyph, so a minimum of red pixels
        // shows that text was really drawn.
        EXPECT_GT(red, 30);
    }
}

TEST(GdiText, CenteredButtonCaptionSitsInTheMiddle) {
    // The colour button's caption: bold "Arial CE" −13, centred on one line.
    TextCanvas canvas(160, 40, crisp_font("Arial CE", -13, FW_BOLD));
    const RECT button{10, 5, 10 + 148, 5 + 23};
    canvas.draw("Dalej >", button, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SIZE size{};
    GetTextExtentPoint32A(canvas.dc, "Dalej >", 7, &size);
    TEXTMETRICA tm{};
    GetTextMetricsA(canvas.dc, &tm);
    const RECT ink = ink_box(canvas.picture());
    // The text cell is centred; its ink lies inside the cell.
    const int cell_left = button.left + (148 - size.cx) / 2;
    // With a cell height of 15, as this font has in the test above, 23 - 15 leaves 8 rows, so the
    // cell starts 4 below the button's top, at row 9.
    const int cell_top = button.top + (23 - size.cy) / 2;
    EXPECT_GE(ink.left, cell_left);
    EXPECT_LE(ink.right, cell_left + size.cx);
    EXPECT_GE(ink.top, cell_top);
    EXPECT_LE(ink.bottom, cell_top + tm.tmAscent + tm.tmDescent);
    // The left and right margins of the ink need not match exactly, because glyphs leave different
    // space at their sides and an odd remainder cannot be halved, hence the tolerance of 2.
    EXPECT_NEAR(ink.left - button.left, button.right - ink.right, 2);
}

TEST(GdiText, CalcRectMeasuresWithoutDrawing) {
    TextCanvas canvas(200, 60, crisp_font("MS Sans Serif", -12));
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(canvas.dc, &tm));
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc, "Port :", 6, &size));
    EXPECT_EQ(size.cy, tm.tmHeight);

    SetWindowOrgEx(canvas.dc, 7, 3, nullptr); // results stay logical
    // The rectangle starts far too small on purpose: the calculation keeps its top left corner and
    // replaces right and bottom, and the origin (7, 3) must not leak into either.
    RECT line{20, 30, 21, 31};
    EXPECT_EQ(DrawTextA(canvas.dc, "Port :", -1, &line, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
    EXPECT_EQ(line.left, 20);
    EXPECT_EQ(line.right, 20 + size.cx);
    EXPECT_EQ(line.bottom, 30 + tm.tmHeight);

    // For wrapped text the width of 80 is the limit at which lines break, while the bottom of 0 is
    // only a placeholder. As top is 0, the new bottom equals the returned height.
    RECT note{0, 0, 80, 0};
    const int height = DrawTextA(canvas.dc, "Uwaga: Je\x9Cli nie korzystasz z serwera proxy", -1,
                                 &note, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(height, 3 * tm.tmHeight);
    EXPECT_EQ(note.bottom, height);
    EXPECT_LE(note.right, 80);
    EXPECT_EQ(ink_box(canvas.picture()).right, -1) << "nothing drawn";
}

TEST(GdiText, MetricsOfTheDialogFont) {
    TextCanvas canvas(10, 10,
                      CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_SWISS, "MS Sans Serif"));
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(canvas.dc, &tm));
    // The figures depend on each other: ascent 11 plus descent 3 is the height of 14, and taking
    // off the internal leading of 2 gives the 12 requested as -12.
    EXPECT_EQ(tm.tmHeight, 14);
    EXPECT_EQ(tm.tmAscent, 11);
    EXPECT_EQ(tm.tmDescent, 3);
    EXPECT_EQ(tm.tmInternalLeading, 2);
    EXPECT_EQ(tm.tmAveCharWidth, 5);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    // The font was requested with ANSI_CHARSET, yet the metrics report this character set instead
    // of echoing the request.
    EXPECT_EQ(tm.tmCharSet, 238);
    EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH) << "set for proportional fonts";

    LONG height = 0;
    TEXTMETRICA again{};
    const LONG cx = GdiGetCharDimensions(canvas.dc, &again, &height);
    EXPECT_EQ(height, 14);
    EXPECT_EQ(std::memcmp(&again, &tm, sizeof tm), 0);
    SIZE alphabet{};
    GetTextExtentPoint32A(canvas.dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                          &alphabet);
    // The alphabet holds 26 pairs of letters, so this is the average width rounded to the nearest
    // pixel. A total of 290, for example, gives 290 / 26 = 11 and (11 + 1) / 2 = 6.
    EXPECT_EQ(cx, (alphabet.cx / 26 + 1) / 2);
    EXPECT_GE(cx, 5);
    EXPECT_LE(cx, 7);
}

TEST(GdiText, TextOutPutsTheCellAtThePoint) {
    TextCanvas canvas(60, 20, crisp_font("MS Sans Serif", -12));
    // Filling the cell makes its edges visible, so the corners below can be tested without knowing
    // where the glyphs have ink.
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, kBlue);
    // The length is 5 because \xB3 is a single byte; the o after it is no hexadecimal digit and
    // starts the next character.
    ASSERT_TRUE(TextOutA(canvas.dc, 5, 3, "Has\xB3o", 5));
    SIZE size{};
    GetTextExtentPoint32A(canvas.dc, "Has\xB3o", 5, &size);
    const Picture p = canvas.picture();
    EXPECT_EQ(p[3][5], 'b');
    EXPECT_EQ(p[3 + size.cy - 1][5 + size.cx - 1], 'b');
    EXPECT_EQ(p[3 + size.cy][5], '.');
    EXPECT_EQ(p[3][5 + size.cx], '.');
}

TEST(GdiText, ExtTextOutFillsItsRectangleAndClipsTheTextToIt) {
    TextCanvas reference(80, 20, crisp_font("MS Sans Serif", -12));
    SetTextColor(reference.dc, kRed);
    ASSERT_TRUE(ExtTextOutA(reference.dc, 3, 2, 0, nullptr, "Aktualizacja", 12, nullptr));

    TextCanvas canvas(80, 20, crisp_font("MS Sans Serif", -12));
    SetTextColor(canvas.dc, kRed);
    SetBkColor(canvas.dc, kBlue);
    const RECT box{0, 0, 30, 20};
    ASSERT_TRUE(
        ExtTextOutA(canvas.dc, 3, 2, ETO_OPAQUE | ETO_CLIPPED, &box, "Aktualizacja", 12, nullptr));
    const Picture got = canvas.picture(), text = reference.picture();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x) {
            // Up to column 30 the reference's ink stays red and everything else is blue:
            // ETO_OPAQUE fills the rectangle although the background mode is TRANSPARENT. From
            // column 30 on, neither the fill nor the text may appear.
            const char want = x >= 30 ? '.' : text[y][x] == 'r' ? 'r' : 'b';
            EXPECT_EQ(got[y][x], want) << x << "," << y;
        }
}

TEST(GdiText, BadArgumentsFail) {
    TextCanvas canvas(10, 10, crisp_font("MS Sans Serif", -12));
    RECT r{0, 0, 10, 10};
    SIZE size{};
    TEXTMETRICA tm{};
    HDC bogus = reinterpret_cast<HDC>(std::uintptr_t(0xDEAD));
    EXPECT_EQ(DrawTextA(bogus, "a", 1, &r, 0), 0);
    EXPECT_EQ(DrawTextA(canvas.dc, "a", 1, nullptr, 0), 0);
    // DrawTextA takes -1 as a request to measure the string, but no such meaning exists for -2,
    // and GetTextExtentPoint32A refuses even -1.
    EXPECT_EQ(DrawTextA(canvas.dc, "a", -2, &r, 0), 0);
    EXPECT_FALSE(GetTextExtentPoint32A(canvas.dc, "a", -1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(bogus, "a", 1, &size));
    EXPECT_FALSE(GetTextMetricsA(canvas.dc, nullptr));
    EXPECT_FALSE(GetTextMetricsA(bogus, &tm));
    EXPECT_FALSE(TextOutA(canvas.dc, 0, 0, nullptr, 3));
    EXPECT_EQ(GdiGetCharDimensions(bogus, nullptr, nullptr), 0);
    // A null string fails here because the length is 2; with a length of 0 it would be acceptable.
    EXPECT_FALSE(ExtTextOutA(canvas.dc, 0, 0, 0, nullptr, nullptr, 2, nullptr));
}
