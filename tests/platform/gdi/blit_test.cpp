/*
 * Checks pixel copies, stretches, fills and single-pixel access by drawing into small memory
 * canvases and comparing the result as rows of letters. Sources are painted with a different
 * colour for each column or row, so a letter in the result tells which source pixel landed there.
 * Canvases start white unless told otherwise, so a pixel that no call touched reads '.', and a
 * write outside the expected area shows up as clearly as a missing one.
 */
#include "tests/platform/gdi/canvas.h"

#include <gtest/gtest.h>

namespace {

// A 4 × 3 source: a red column, a green column, a blue column, a black column.
void paint_columns(Canvas& c) {
    c.fill({0, 0, 1, 3}, kRed);
    c.fill({1, 0, 2, 3}, kGreen);
    c.fill({2, 0, 3, 3}, kBlue);
    c.fill({3, 0, 4, 3}, kBlack);
}

TEST(BitBlt, CopiesOnlyWhereBothSourceAndDestinationExist) {
    Canvas src(4, 3);
    paint_columns(src);
    // Destination (x, y) takes source (x + 1, y - 2). Columns 0 to 2 therefore get green, blue and
    // black, while columns 3 and 4 would need source columns 4 and 5, which do not exist, and stay
    // white. The source's last row would land on row 4, below the bitmap.
    Canvas dst(5, 4);
    // Hangs over the destination's left and bottom edges and reads past the source's right.
    ASSERT_TRUE(BitBlt(dst.dc, -1, 2, 6, 3, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.picture(), (Picture{".....", ".....", "gb#..", "gb#.."}));
}

TEST(BitBlt, OverlappingCopyWithinOneBitmapReadsTheOriginal) {
    Canvas c(3, 4);
    c.fill({0, 0, 3, 1}, kRed);
    c.fill({0, 1, 3, 2}, kGreen);
    c.fill({0, 2, 3, 3}, kBlue);
    // Copying in place from the top down would read rows already overwritten and turn the whole
    // picture red.
    ASSERT_TRUE(BitBlt(c.dc, 0, 1, 3, 3, c.dc, 0, 0, SRCCOPY)); // one row down
    EXPECT_EQ(c.picture(), (Picture{"rrr", "rrr", "ggg", "bbb"}));
    // The other direction needs the other order: working from the bottom up would smear blue over
    // all four rows.
    ASSERT_TRUE(BitBlt(c.dc, 0, 0, 3, 3, c.dc, 0, 1, SRCCOPY)); // one row up
    EXPECT_EQ(c.picture(), (Picture{"rrr", "ggg", "bbb", "bbb"}));
    Canvas row(4, 1);
    paint_columns(row);
    ASSERT_TRUE(BitBlt(row.dc, 1, 0, 3, 1, row.dc, 0, 0, SRCCOPY)); // one column right
    EXPECT_EQ(row.picture(), (Picture{"rrgb"}));
}

TEST(BitBlt, RefusesOtherRasterOperationsAndBadHandles) {
    Canvas a(2, 2), b(2, 2);
    // Both handles are good here, so the raster operation alone makes the call fail.
    EXPECT_FALSE(BitBlt(a.dc, 0, 0, 2, 2, b.dc, 0, 0, 0x00EE0086 /* SRCPAINT */));
    HDC gone = CreateCompatibleDC(nullptr);
    DeleteDC(gone);
    EXPECT_FALSE(BitBlt(a.dc, 0, 0, 2, 2, gone, 0, 0, SRCCOPY));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(StretchBlt, SamplesTheNearestPixelTowardsTheSourceStart) {
    Canvas src(4, 3);
    paint_columns(src);
    struct Case {
        int dst_width, src_x, src_width;
        const char* row;
    };
    // Destination column i takes source column src_x + floor(i * src_width / dst_width).
    const Case cases[] = {
        {8, 0, 4, "rrggbb##"}, // doubled
        {2, 0, 4, "rb"},       // halved: columns 0 and 2
        {3, 0, 4, "rgb"},      // 4 onto 3: 0, 1, 2
        {5, 1, 1, "ggggg"},    // one column across the width
        {6, 2, 3, "bb##.."},   // reads past the source's right edge: left alone
    };
    for (const Case& c : cases) {
        // The extra column lies outside the stretched area and must stay white; it is the "."
        // appended to the expected row.
        Canvas dst(c.dst_width + 1, 1);
        SetStretchBltMode(dst.dc, COLORONCOLOR);
        ASSERT_TRUE(
            StretchBlt(dst.dc, 0, 0, c.dst_width, 1, src.dc, c.src_x, 1, c.src_width, 1, SRCCOPY));
        EXPECT_EQ(dst.picture()[0], std::string(c.row) + ".") << c.row;
    }
}

TEST(StretchBlt, StretchesRowsLikeColumns) {
    Canvas src(1, 2);
    src.fill({0, 0, 1, 1}, kRed);
    src.fill({0, 1, 1, 2}, kBlue);
    Canvas dst(2, 5);
    StretchBlt(dst.dc, 0, 0, 2, 5, src.dc, 0, 0, 1, 2, SRCCOPY);
    // Row i takes source row floor(i * 2 / 5), which gives 0, 0, 0, 1, 1.
    EXPECT_EQ(dst.picture(), (Picture{"rr", "rr", "rr", "bb", "bb"}));
}

TEST(TransparentBlt, LeavesOutTheTransparentColourAlsoWhenStretching) {
    Canvas src(3, 1);
    src.fill({0, 0, 1, 1}, kMagenta);
    src.fill({1, 0, 2, 1}, kRed);
    src.fill({2, 0, 3, 1}, kMagenta);
    // On blue, a skipped pixel reads 'b' and a magenta one copied by mistake reads 'm'. The first
    // call keeps the natural size, the second doubles it, so the red pixel covers columns 2 and 3.
    Canvas dst(6, 2, kBlue);
    ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, 3, 1, kMagenta));
    ASSERT_TRUE(TransparentBlt(dst.dc, 0, 1, 6, 1, src.dc, 0, 0, 3, 1, kMagenta));
    EXPECT_EQ(dst.picture(), (Picture{"brbbbb", "bbrrbb"}));
}

TEST(FillRect, FillsInsideAndFrameRectDrawsOnePixelInside) {
    Canvas c(5, 4);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{1, 0, 4, 3};
    // A frame one pixel wide inside {1, 0, 4, 3} leaves just the pixel (2, 1) open, which the
    // black fill then takes.
    EXPECT_TRUE(FrameRect(c.dc, &r, red));
    RECT inner{2, 1, 3, 2};
    EXPECT_TRUE(FillRect(c.dc, &inner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    RECT all{0, 0, 5, 4};
    // Filling with the null brush succeeds but paints nothing, so the frame and its centre
    // survive.
    EXPECT_TRUE(FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))));
    EXPECT_EQ(c.picture(), (Picture{".rrr.", ".r#r.", ".rrr.", "....."}));
    RECT inverted{4, 0, 1, 3}; // right of left: nothing
    FillRect(c.dc, &inverted, red);
    FrameRect(c.dc, &inverted, red);
    EXPECT_EQ(c.picture()[3], ".....");
    DeleteObject(red);
}

TEST(Pixels, SetAndGetFollowTheOriginAndTheClip) {
    Canvas c(3, 3);
    // A pixel's position is the logical one minus this origin: (11, 21) is pixel (1, 1), and (0,
    // 0) would be (-10, -20).
    SetWindowOrgEx(c.dc, 10, 20, nullptr);
    EXPECT_EQ(SetPixel(c.dc, 11, 21, kRed), kRed);
    EXPECT_EQ(GetPixel(c.dc, 11, 21), kRed);
    EXPECT_EQ(GetPixel(c.dc, 10, 20), kWhite);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), CLR_INVALID); // outside the bitmap
    // The rectangle is logical as well and covers pixel (2, 2) alone. Clipped pixels can be
    // neither written nor read, even though they lie inside the bitmap.
    ExcludeClipRect(c.dc, 12, 22, 13, 23);
    EXPECT_EQ(SetPixel(c.dc, 12, 22, kRed), CLR_INVALID);
    EXPECT_EQ(GetPixel(c.dc, 12, 22), CLR_INVALID);
    EXPECT_EQ(c.picture(), (Picture{"...", ".r.", "..."}));
}

TEST(ExtTextOut, OpaqueFillsTheRectangleInTheBackgroundColour) {
    Canvas c(4, 2);
    SetBkColor(c.dc, kBlue);
    RECT r{1, 0, 3, 2};
    // With no string and a length of zero the call is purely a rectangle fill, and it still
    // succeeds.
    EXPECT_TRUE(ExtTextOutA(c.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
    EXPECT_TRUE(ExtTextOutA(c.dc, 0, 0, 0, &r, "", 0, nullptr)); // no ETO_OPAQUE: nothing
    EXPECT_EQ(c.picture(), (Picture{".bb.", ".bb."}));
}

} // namespace
