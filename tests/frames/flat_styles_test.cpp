/*
 * Paints frame styles 2 to 9 and checks fills, lines and tiles by exact colour, and captions by
 * counting pixels of the text colour. Several tests paint the same frame twice, changing the
 * style, options or caption in between, and use a new canvas each time so that the first result
 * cannot show through. Areas a style leaves alone are recognised by the parent colour the canvas
 * starts with.
 */
#include "tests/frames/frame_test_support.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kParent = RGB(203, 208, 222);
constexpr COLORREF kFill = RGB(228, 231, 238);
constexpr COLORREF kFrameGrey = RGB(220, 220, 220);

class FlatStyles : public testing::Test {
protected:
    void SetUp() override { frame.m_font.Attach(CreateCaptionFont()); }
    FrameFields frame;
};

TEST_F(FlatStyles, Style2OneCharacterCaptionLeavesTheFrameUnbroken) {
    frame.m_nStyle = 2;
    TestCanvas canvas(200, 60, kParent);
    PaintFrame(canvas, frame, "A");
    // The panel ends 4 columns before the right edge and 5 rows before the bottom, so on 200 x 60
    // its lines lie at column 195 and row 54. That margin stays even without the shadow box. A
    // caption of one character counts as none: no gap and no red text.
    EXPECT_EQ(canvas.Count({0, 8, 196, 9}, kFrameGrey), 196);
    EXPECT_EQ(canvas.Count({0, 0, 200, 60}, kRed), 0);
    EXPECT_EQ(canvas.At(0, 30), kFrameGrey);
    EXPECT_EQ(canvas.At(195, 30), kFrameGrey);
    EXPECT_EQ(canvas.At(100, 54), kFrameGrey);
    EXPECT_EQ(canvas.At(198, 30), kFill); // no shadow box
}

TEST_F(FlatStyles, Style2TenCharacterCaptionGapAndClip) {
    frame.m_nStyle = 2;
    frame.m_bShadowBox = 1;
    TestCanvas canvas(200, 60, kParent);
    PaintFrame(canvas, frame, "WWWWWWWWWW");
    EXPECT_EQ(canvas.At(19, 8), kFrameGrey);
    EXPECT_EQ(canvas.At(131, 8), kFrameGrey); // the shadow may reach column 130
    // For ten characters the top line is open from column 20 up to, not including, column 130.
    EXPECT_EQ(canvas.Count({20, 8, 130, 9}, kFrameGrey), 0);
    EXPECT_GT(canvas.Count({25, 0, 130, 16}, kRed), 20);
    // Wide letters press against the end of the gap; red must stop before column 130.
    EXPECT_EQ(canvas.Count({130, 0, 200, 16}, kRed), 0);
    // The light box shows 4 pixels wide right of the panel and 5 high below it.
    constexpr COLORREF box = RGB(245, 245, 245);
    // The box starts at (4, 12), which is 4 pixels right of the panel's left edge and 4 below its
    // top line at row 8. What shows is columns 196 to 199 over rows 12 to 59, and rows 55 to 59
    // from column 4 on.
    EXPECT_EQ(canvas.Count({196, 12, 200, 60}, box), 4 * 48);
    EXPECT_EQ(canvas.Count({4, 55, 200, 60}, box), 196 * 5);
    EXPECT_EQ(canvas.At(2, 57), kFill);
}

TEST_F(FlatStyles, Style3TilesThePictureWithACaptionAtTheRight) {
    frame.m_nStyle = 3;
    frame.m_bCaptionRight = true;
    frame.m_clrCaption = RGB(0, 255, 0);
    // The constant blue of 9 keeps the tile colours apart from the green caption and the black
    // shadow; even tile(0, 0) is RGB(0, 0, 9).
    const auto tile = [](int x, int y) { return RGB(BYTE(50 * x), BYTE(60 * y), 9); };
    LoadPicture(frame.m_dib, 3, 2, tile);
    TestCanvas canvas(200, 30, kParent);
    PaintFrame(canvas, frame, "WWWWWWWWWW");
    // The caption sits at the right, so the left 100 columns can be compared exactly. Tiling
    // starts at the top-left corner: pixel (4, 3) shows picture pixel (1, 1).
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(canvas.At(x, y), tile(x % 3, y % 2)) << x << "," << y;
    EXPECT_GT(canvas.Count({110, 0, 200, 30}, RGB(0, 255, 0)), 20);
    EXPECT_GT(canvas.Count({110, 0, 200, 30}, RGB(0, 0, 0)), 20); // the shadow
}

TEST_F(FlatStyles, Style3WithoutPictureLeavesTheArea) {
    frame.m_nStyle = 3;
    TestCanvas canvas(50, 20, kParent);
    PaintFrame(canvas, frame, "Text");
    // Without a picture the caption is dropped as well.
    EXPECT_EQ(canvas.Count({0, 0, 50, 20}, kParent), 50 * 20);
}

TEST_F(FlatStyles, Style4CornersTitleBarAndFrame) {
    frame.m_nStyle = 4;
    constexpr COLORREF line = RGB(165, 165, 154);
    TestCanvas bare(100, 50, kParent);
    PaintFrame(bare, frame, "");
    for (const POINT& p : {POINT{0, 0}, POINT{99, 0}, POINT{0, 49}, POINT{99, 49}})
        EXPECT_EQ(bare.At(p.x, p.y), kParent);
    EXPECT_EQ(bare.At(50, 0), line);
    // Row 21 holds the line under the title bar, which is there only with a caption; here it is
    // plain fill.
    EXPECT_EQ(bare.At(50, 21), RGB(243, 244, 246));

    frame.m_bCornerColor = true;
    frame.m_clrCorner = RGB(1, 2, 3);
    TestCanvas titled(100, 50, kParent);
    PaintFrame(titled, frame, "Title");
    EXPECT_EQ(titled.At(99, 49), RGB(1, 2, 3));
    EXPECT_EQ(titled.At(50, 21), line);
    EXPECT_GT(titled.Count({5, 2, 100, 22}, RGB(103, 109, 113)), 5);
}

TEST_F(FlatStyles, Style6RampFromBlackToLightGrey) {
    frame.m_nStyle = 6;
    TestCanvas canvas(100, 10, kParent);
    PaintFrame(canvas, frame, "not used");
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0));
    // The ramp runs along the columns and fits 220 * x / 100: column 50 gives 110 and column 99
    // gives 217.
    EXPECT_EQ(canvas.At(50, 4), RGB(110, 110, 110));
    EXPECT_EQ(canvas.At(99, 8), RGB(217, 217, 217));
    // The ramp stops one row above the bottom.
    EXPECT_EQ(canvas.Count({0, 9, 100, 10}, kParent), 100);
}

TEST_F(FlatStyles, CaptionStylesOverTheParent) {
    frame.m_nStyle = 5;
    TestCanvas empty(100, 20, kParent);
    PaintFrame(empty, frame, "");
    EXPECT_EQ(empty.Count({0, 0, 100, 20}, kParent), 100 * 20);

    TestCanvas red(100, 20, kParent);
    PaintFrame(red, frame, "Ab");
    EXPECT_GT(red.Count({5, 1, 100, 20}, kRed), 5);
    EXPECT_GT(red.Count({5, 1, 100, 20}, RGB(100, 100, 100)), 2);

    frame.m_nStyle = 7;
    TestCanvas black(100, 20, kParent);
    PaintFrame(black, frame, "Ab");
    EXPECT_GT(black.Count({5, 1, 100, 20}, RGB(0, 0, 0)), 5);
    // Style 7 differs from style 5 in having black text and no grey shadow.
    EXPECT_EQ(black.Count({0, 0, 100, 20}, RGB(100, 100, 100)), 0);
}

TEST_F(FlatStyles, Styles8And9Fill) {
    frame.m_nStyle = 8;
    TestCanvas plain(30, 20, kParent);
    PaintFrame(plain, frame, "");
    EXPECT_EQ(plain.Count({0, 0, 30, 20}, kFill), 30 * 20);

    frame.m_nStyle = 9;
    frame.m_bCornerColor = true;
    frame.m_clrCorner = RGB(1, 2, 3);
    TestCanvas framed(30, 20, kParent);
    PaintFrame(framed, frame, "");
    EXPECT_EQ(framed.At(15, 0), RGB(100, 100, 100));
    EXPECT_EQ(framed.At(29, 10), RGB(100, 100, 100));
    EXPECT_EQ(framed.At(0, 19), RGB(1, 2, 3));
    // The line is one pixel wide, which leaves 28 x 18 of fill.
    EXPECT_EQ(framed.Count({1, 1, 29, 19}, kFill), 28 * 18);
}

} // namespace
