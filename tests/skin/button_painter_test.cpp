/*
 * Paints button faces and captioned buttons into an off-screen canvas and compares single pixels
 * with literal colours. The face tests call PaintButtonFace directly, at height 23 for the
 * gradient and at tiny sizes for the lower limit. The caption tests call PaintColorButton with a
 * font owned by the fixture and count pixels of the caption and outline colours. The canvas starts
 * in the dialog colour, so a pixel that still shows it counts as background.
 */
#include "skin/button_painter.h"
#include "tests/skin/test_canvas.h"
#include "win32/controls.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kDialog = RGB(203, 208, 222);
constexpr COLORREF kBevelDark = RGB(116, 116, 116);
constexpr COLORREF kBevelLight = RGB(253, 253, 253);
constexpr COLORREF kShade = RGB(205, 205, 205);

// One look and the colours expected at three places in its gradient; entry numbers count from the
// top of a 19-colour table.
struct FaceCase {
    int look;
    COLORREF top;    // entry 0: rows 2 and 3
    COLORREF middle; // entry 9: rows 12 and 13 at height 23
    COLORREF bottom; // entry 16: the lowest interior row (20)
};

class ButtonFace : public testing::TestWithParam<FaceCase> {};

TEST_P(ButtonFace, GradientRowsBevelAndCornersAtHeight23) {
    const FaceCase& c = GetParam();
    TestCanvas canvas(60, 23, kDialog);
    PaintButtonFace(canvas.dc, {0, 0, 60, 23}, c.look);
    // Columns 2 and 57 are the first and last inside the two-pixel bevel of a 60-pixel face, so
    // gradient and bevel lines are checked at both ends as well as in the middle.
    for (int x : {2, 30, 57}) {
        EXPECT_EQ(canvas.At(x, 2), c.top);
        EXPECT_EQ(canvas.At(x, 3), c.top);
        EXPECT_EQ(canvas.At(x, 12), c.middle);
        EXPECT_EQ(canvas.At(x, 13), c.middle);
        EXPECT_EQ(canvas.At(x, 20), c.bottom);
        EXPECT_EQ(canvas.At(x, 0), kBevelDark);
        EXPECT_EQ(canvas.At(x, 1), kBevelLight);
        EXPECT_EQ(canvas.At(x, 21), kBevelLight);
        EXPECT_EQ(canvas.At(x, 22), kBevelDark);
    }
    for (int y : {2, 11, 20}) {
        EXPECT_EQ(canvas.At(0, y), kBevelDark);
        EXPECT_EQ(canvas.At(1, y), kBevelLight);
        EXPECT_EQ(canvas.At(58, y), kBevelLight);
        EXPECT_EQ(canvas.At(59, y), kBevelDark);
    }
    // The three neighbours of each corner pixel take the shade instead of a bevel colour, while
    // the corner itself keeps the dialog colour.
    const POINT shaded[] = {{0, 1},  {1, 0},  {1, 1},  {0, 21},  {1, 21},  {1, 22},
                            {58, 0}, {58, 1}, {59, 1}, {58, 21}, {59, 21}, {58, 22}};
    for (const POINT& p : shaded)
        EXPECT_EQ(canvas.At(p.x, p.y), kShade) << p.x << "," << p.y;
    for (const POINT& p : {POINT{0, 0}, POINT{59, 0}, POINT{0, 22}, POINT{59, 22}})
        EXPECT_EQ(canvas.At(p.x, p.y), kDialog) << p.x << "," << p.y;
}

// Focused expects the same colours as normal, and the bare value 7 expects those of the disabled
// look.
INSTANTIATE_TEST_SUITE_P(
    Looks, ButtonFace,
    testing::Values(FaceCase{kButtonNormal, RGB(158, 165, 170), RGB(16, 23, 31), RGB(59, 66, 74)},
                    FaceCase{kButtonFocused, RGB(158, 165, 170), RGB(16, 23, 31), RGB(59, 66, 74)},
                    FaceCase{kButtonPressed, RGB(140, 147, 155), RGB(0, 2, 8), RGB(0, 2, 8)},
                    FaceCase{kButtonDisabled, RGB(214, 218, 222), RGB(179, 185, 193),
                             RGB(172, 175, 184)},
                    FaceCase{7, RGB(214, 218, 222), RGB(179, 185, 193), RGB(172, 175, 184)}));

TEST(ButtonLook, DisabledWinsOverPressedAndPressedOverFocused) {
    EXPECT_EQ(ButtonLookFromState(0), kButtonNormal);
    EXPECT_EQ(ButtonLookFromState(ODS_FOCUS), kButtonFocused);
    // Several state bits can be set at once, so the order in which they are tested decides the
    // look: adding ODS_DISABLED to this pair changes pressed to disabled.
    EXPECT_EQ(ButtonLookFromState(ODS_FOCUS | ODS_SELECTED), kButtonPressed);
    EXPECT_EQ(ButtonLookFromState(ODS_FOCUS | ODS_SELECTED | ODS_DISABLED), kButtonDisabled);
}

TEST(ButtonFace, EveryInteriorRowAtHeight23TakesItsEntry) {
    const COLORREF normal[19] = {
        RGB(158, 165, 170), RGB(143, 150, 157), RGB(136, 143, 151), RGB(129, 136, 144),
        RGB(120, 127, 135), RGB(109, 116, 124), RGB(100, 107, 115), RGB(89, 96, 104),
        RGB(79, 83, 95),    RGB(16, 23, 31),    RGB(16, 23, 31),    RGB(16, 23, 31),
        RGB(16, 23, 31),    RGB(16, 23, 31),    RGB(16, 23, 31),    RGB(31, 37, 45),
        RGB(59, 66, 74),    RGB(109, 115, 123), RGB(133, 139, 146)};
    // Entry used by each row from 2 to 20. Entries 0 and 9 cover two rows each, so row 11 takes
    // entry 8, rows 12 and 13 take 9, and row 20 takes 16; entries 17 and 18 are not reached at
    // this height.
    const int entries[19] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 10, 11, 12, 13, 14, 15, 16};
    TestCanvas canvas(10, 23, kDialog);
    PaintButtonFace(canvas.dc, {0, 0, 10, 23}, kButtonNormal);
    for (int y = 2; y <= 20; ++y)
        EXPECT_EQ(canvas.At(5, y), normal[entries[y - 2]]) << "row " << y;
}

TEST(ButtonFace, FacesTooSmallForTheBevelLeaveTheBackground) {
    // Width 3 or height 4 is already too small, and then not even part of the bevel may appear.
    for (const SIZE size : {SIZE{3, 23}, SIZE{60, 4}, SIZE{1, 1}, SIZE{2, 2}, SIZE{0, 0}}) {
        TestCanvas canvas(8, 30, kDialog);
        PaintButtonFace(canvas.dc, {1, 1, 1 + size.cx, 1 + size.cy}, kButtonNormal);
        EXPECT_EQ(canvas.Count({0, 0, 8, 30}, kDialog), 8 * 30) << size.cx << "x" << size.cy;
    }
    // At 4 by 5, row 2 is the only row of the left edge that is neither a corner nor a shaded
    // pixel.
    TestCanvas smallest(4, 5, kDialog);
    PaintButtonFace(smallest.dc, {0, 0, 4, 5}, kButtonNormal);
    EXPECT_EQ(smallest.At(0, 2), kBevelDark);
}

class ColorButton : public testing::Test {
protected:
    void SetUp() override {
        font = CreateFontA(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FF_SWISS, "Arial CE");
    }
    void TearDown() override { DeleteObject(font); }
    HFONT font = nullptr;
};

TEST_F(ColorButton, CornersShowTheDialogAndTheCaptionIsOutlined) {
    TestCanvas canvas(100, 40, kDialog);
    // Right and bottom are exclusive, so the button is 75 by 23 and its last pixel is (84, 30).
    const RECT button{10, 8, 85, 31};
    PaintColorButton(canvas.dc, button, "OK", kButtonNormal, font);
    for (const POINT& p : {POINT{10, 8}, POINT{84, 8}, POINT{10, 30}, POINT{84, 30}})
        EXPECT_EQ(canvas.At(p.x, p.y), kDialog);
    EXPECT_EQ(canvas.At(12, 10), RGB(158, 165, 170));
    EXPECT_EQ(canvas.At(9, 8), kDialog);
    // The caption and outline counts are lower bounds, because the exact number of pixels depends
    // on how the font is rasterised.
    EXPECT_GT(canvas.Count(button, RGB(228, 229, 230)), 10);
    EXPECT_GT(canvas.Count(button, RGB(60, 60, 60)), 10);
    EXPECT_EQ(canvas.Count(button, RGB(120, 120, 120)), 0);
}

TEST_F(ColorButton, DisabledLookHasItsTableAndGreyOutline) {
    TestCanvas canvas(100, 40, kDialog);
    const RECT button{10, 8, 85, 31};
    PaintColorButton(canvas.dc, button, "OK", kButtonDisabled, font);
    EXPECT_EQ(canvas.At(40, 10), RGB(214, 218, 222));
    EXPECT_EQ(canvas.At(84, 30), kDialog);
    EXPECT_GT(canvas.Count(button, RGB(228, 229, 230)), 10);
    EXPECT_GT(canvas.Count(button, RGB(120, 120, 120)), 10);
    EXPECT_EQ(canvas.Count(button, RGB(60, 60, 60)), 0);
}

} // namespace
