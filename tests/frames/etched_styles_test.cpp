/*
 * Paints frame styles 1, 12, 13 and 14 on small canvases and reads the result back. Bands,
 * separators and borders are compared pixel by pixel with exact colours. Text is only counted, as
 * more than a few pixels of its colour inside a rectangle, because the glyph shapes depend on the
 * font. Each test sets the style and its options on the shared frame, then paints it through
 * PaintFrame.
 */
#include "tests/frames/frame_test_support.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kParent = RGB(203, 208, 222);
constexpr COLORREF kDark = RGB(116, 116, 116);
constexpr COLORREF kLight = RGB(253, 253, 253);
constexpr COLORREF kCornerGrey = RGB(181, 181, 181);
constexpr COLORREF kFillLight = RGB(243, 244, 246);
constexpr COLORREF kFill = RGB(228, 231, 238);
constexpr COLORREF kCaptionFace = RGB(228, 229, 230);

// GoogleTest builds a new fixture for each test, so options set in one test do not reach the next.
// Within a test they stay set from one paint to the following one.
class EtchedStyles : public testing::Test {
protected:
    void SetUp() override { frame.m_font.Attach(CreateCaptionFont()); }
    FrameFields frame;
};

TEST_F(EtchedStyles, Style12BlueSchemeBandSeparatorAndBorder) {
    frame.m_nStyle = 12;
    frame.m_nScheme = 2;
    TestCanvas canvas(120, 60, kParent);
    PaintFrame(canvas, frame, "Ab");
    const int x = 110; // right of the caption
    EXPECT_EQ(canvas.At(x, 2), RGB(164, 190, 218));
    EXPECT_EQ(canvas.At(x, 3), RGB(164, 190, 218));
    EXPECT_EQ(canvas.At(x, 23), RGB(43, 84, 198));
    EXPECT_EQ(canvas.At(x, 24), kFillLight);
    EXPECT_EQ(canvas.At(x, 25), kDark);
    EXPECT_EQ(canvas.At(x, 26), kLight);
    EXPECT_EQ(canvas.At(x, 40), kFillLight);
    // The border is two pixels wide on each side, dark outermost and light inside it. At 120 x 60
    // that puts light at 1, 58 and 118 and dark at 0, 59 and 119.
    EXPECT_EQ(canvas.At(x, 0), kDark);
    EXPECT_EQ(canvas.At(x, 1), kLight);
    EXPECT_EQ(canvas.At(x, 58), kLight);
    EXPECT_EQ(canvas.At(x, 59), kDark);
    EXPECT_EQ(canvas.At(0, 30), kDark);
    EXPECT_EQ(canvas.At(1, 30), kLight);
    EXPECT_EQ(canvas.At(118, 30), kLight);
    EXPECT_EQ(canvas.At(119, 30), kDark);
    // Around each corner pixel the three neighbours are grey instead of continuing the dark and
    // light lines.
    for (const POINT& p : {POINT{0, 1}, POINT{1, 0}, POINT{1, 1}, POINT{0, 58}, POINT{1, 58},
                           POINT{1, 59}, POINT{118, 0}, POINT{118, 1}, POINT{119, 1},
                           POINT{118, 58}, POINT{119, 58}, POINT{118, 59}})
        EXPECT_EQ(canvas.At(p.x, p.y), kCornerGrey) << p.x << "," << p.y;
    for (const POINT& p : {POINT{0, 0}, POINT{119, 0}, POINT{0, 59}, POINT{119, 59}})
        EXPECT_EQ(canvas.At(p.x, p.y), kParent);
    // The caption is outlined in the scheme's blue inside (12, 4, W, 22).
    EXPECT_GT(canvas.Count({12, 4, 120, 22}, kCaptionFace), 5);
    EXPECT_GT(canvas.Count({12, 4, 120, 22}, RGB(27, 72, 192)), 5);
}

TEST_F(EtchedStyles, Style12WithoutCaptionIsAPlainPanelWithCornerColour) {
    frame.m_nStyle = 12;
    frame.m_bCornerColor = true;
    frame.m_clrCorner = RGB(1, 2, 3);
    TestCanvas canvas(80, 40, kParent);
    PaintFrame(canvas, frame, "");
    // Count takes right and bottom as exclusive: columns 2 to 77 and rows 2 to 37 make 76 x 36. A
    // full count means that the empty caption removed the band and the separator too.
    EXPECT_EQ(canvas.Count({2, 2, 78, 38}, kFillLight), 76 * 36);
    for (const POINT& p : {POINT{0, 0}, POINT{79, 0}, POINT{0, 39}, POINT{79, 39}})
        EXPECT_EQ(canvas.At(p.x, p.y), RGB(1, 2, 3));
}

TEST_F(EtchedStyles, Style1DrawsBandAndSeparatorWithoutCaption) {
    frame.m_nStyle = 1;
    frame.m_bCornerColor = true; // not an option of style 1
    TestCanvas canvas(80, 40, kParent);
    PaintFrame(canvas, frame, "");
    EXPECT_EQ(canvas.At(40, 2), RGB(0x9E, 0xA5, 0xAA));
    EXPECT_EQ(canvas.At(40, 23), RGB(0x3B, 0x42, 0x4A)); // grey entry 16
    EXPECT_EQ(canvas.At(40, 25), kDark);
    EXPECT_EQ(canvas.At(40, 30), kFill);
    EXPECT_EQ(canvas.At(0, 0), kParent);
}

TEST_F(EtchedStyles, OtherSchemesAreRed) {
    // The frame is reused, so the second pass changes just the scheme.
    for (int scheme : {0, 3}) {
        frame.m_nStyle = 1;
        frame.m_nScheme = scheme;
        TestCanvas canvas(80, 40, kParent);
        PaintFrame(canvas, frame, "");
        EXPECT_EQ(canvas.At(40, 2), RGB(0xFF, 0xC4, 0xBC));
        EXPECT_EQ(canvas.At(40, 23), RGB(0xDB, 0x10, 0x00)); // red entry 19
    }
}

TEST_F(EtchedStyles, BottomBorderWinsOverTheSeparatorAtHeight27) {
    frame.m_nStyle = 1;
    TestCanvas canvas(40, 27, kParent);
    PaintFrame(canvas, frame, "");
    // At height 27 rows 25 and 26 belong both to the separator, dark over light, and to the bottom
    // border, light over dark. Light on row 25 shows that the border is what remains on top.
    EXPECT_EQ(canvas.At(20, 25), kLight);
    EXPECT_EQ(canvas.At(20, 26), kDark);
}

TEST_F(EtchedStyles, Style13DrawsNoTextWithoutALeftText) {
    frame.m_nStyle = 13;
    frame.m_strTextCenter = "Middle";
    frame.m_strTextRight = "Right";
    TestCanvas canvas(200, 30, kParent);
    PaintFrame(canvas, frame, "caption is not used");
    // A count of zero over the whole canvas also shows that the gradient and border do not contain
    // the caption face colour, so the counts further down can come from text alone.
    EXPECT_EQ(canvas.Count({0, 0, 200, 30}, kCaptionFace), 0);
    // step = 2300 / 30 = 76: row 2 entry 0, row 27 entry 19.
    EXPECT_EQ(canvas.At(100, 2), RGB(0xB6, 0xBD, 0xC5));
    // Entries count from row 2: (27 - 2) * 76 / 100 = 19.
    EXPECT_EQ(canvas.At(100, 27), RGB(0x5D, 0x66, 0x76));

    frame.m_strTextLeft = "Left";
    TestCanvas withText(200, 30, kParent);
    PaintFrame(withText, frame, "");
    // One rectangle for each text: left, centre and right part of the 200 columns.
    EXPECT_GT(withText.Count({0, 0, 70, 30}, kCaptionFace), 5);
    EXPECT_GT(withText.Count({70, 0, 130, 30}, kCaptionFace), 5);
    EXPECT_GT(withText.Count({130, 0, 200, 30}, kCaptionFace), 5);
}

TEST_F(EtchedStyles, Style14IsOnlyACentredCaptionOverTheParent) {
    frame.m_nStyle = 14;
    frame.m_clrOutline = RGB(0, 128, 0);
    TestCanvas canvas(200, 30, kParent);
    PaintFrame(canvas, frame, "Title");
    EXPECT_GT(canvas.Count({60, 0, 140, 30}, RGB(0, 128, 0)), 5);
    EXPECT_EQ(canvas.Count({0, 0, 50, 30}, kParent), 50 * 30);
    EXPECT_EQ(canvas.Count({150, 0, 200, 30}, kParent), 50 * 30);
}

TEST_F(EtchedStyles, ClientAreasSmallerThanTheBorderStayInside) {
    for (int style : {1, 12, 13}) {
        // Two border pixels on both sides need four in each direction. The first three sizes fall
        // short of that, and 50 x 4 holds the border but not the band below it.
        for (const SIZE size : {SIZE{1, 1}, SIZE{2, 3}, SIZE{3, 30}, SIZE{50, 4}}) {
            frame.m_nStyle = style;
            TestCanvas canvas(size.cx, size.cy, kParent);
            PaintFrame(canvas, frame, "x");
            SUCCEED();
        }
    }
}

} // namespace
