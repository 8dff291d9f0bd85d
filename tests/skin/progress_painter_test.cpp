/*
 * Tests a progress bar in three steps: the colour blend, the rectangle for the filled part and the
 * painted result. ProgressFillRect turns range and position into a rectangle, and the painting
 * tests pass that rectangle on to PaintProgressBar. Their canvases start in a colour that the bar
 * does not use, so an unpainted or overpainted pixel shows up in a count.
 */
#include "skin/progress_painter.h"
#include "tests/skin/test_canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <utility>

namespace {

constexpr COLORREF kBackground = RGB(255, 244, 244);
constexpr COLORREF kStart = RGB(224, 0, 0);
constexpr COLORREF kEnd = RGB(255, 192, 192);
constexpr COLORREF kFrameLight = RGB(255, 235, 235);
constexpr COLORREF kFrameDark = RGB(32, 24, 24);

TEST(BlendColors, KeepsTheStartBelowTheThresholdThenRunsLinearly) {
    // Above the threshold the rest of the range is rescaled: (0.625 - 0.25) / 0.75 = 0.5, so red
    // is 224 + 15.5, truncated to 239, and green and blue are 96.
    EXPECT_EQ(BlendColors(kStart, kEnd, 0.625, 0.25), RGB(239, 96, 96));
    EXPECT_EQ(BlendColors(kStart, kEnd, 0.0, 0.25), kStart);
    // Just under the threshold the start colour is still exact, with no rounding drift.
    EXPECT_EQ(BlendColors(kStart, kEnd, 0.2499, 0.25), kStart);
    EXPECT_EQ(BlendColors(kStart, kEnd, 1.0, 0.25), kEnd);
}

// One call of ProgressFillRect and its result; a vertical bar grows from the bottom edge, so there
// only top moves.
struct FillCase {
    int lower, upper, position;
    bool vertical;
    RECT expected;
};

TEST(ProgressFillRect, FollowsThePositionInTheRange) {
    const RECT client{0, 0, 200, 40};
    // Results are truncated: position 1 of 0..3 on 200 pixels gives 66. An empty part keeps its
    // full cross size and collapses onto the left edge, or onto the bottom edge when vertical.
    const FillCase cases[] = {
        {0, 100, 50, false, {0, 0, 100, 40}},
        {0, 100, 0, false, {0, 0, 0, 40}},
        {0, 100, 100, false, {0, 0, 200, 40}},
        {0, 100, 37, false, {0, 0, 74, 40}},
        {10, 20, 15, false, {0, 0, 100, 40}},
        {0, 3, 1, false, {0, 0, 66, 40}},
        {0, 100, 50, true, {0, 20, 200, 40}},
        {0, 100, 0, true, {0, 40, 200, 40}},
        // Equal bounds fill nothing; positions beyond the range stay inside the bar.
        {5, 5, 5, false, {0, 0, 0, 40}},
        {5, 5, 9, true, {0, 40, 200, 40}},
        {0, 100, 150, false, {0, 0, 200, 40}},
        {0, 100, -5, false, {0, 0, 0, 40}},
    };
    for (const FillCase& c : cases) {
        const RECT r = ProgressFillRect(client, c.lower, c.upper, c.position, c.vertical);
        EXPECT_TRUE(EqualRect(&r, &c.expected))
            << c.lower << ".." << c.upper << " at " << c.position << (c.vertical ? " v" : "")
            << " gave " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

// The filled size is (position - lower) x size / (upper - lower), truncated: dividing first
// would lose a column to rounding (57 of 100 on 100 pixels filled 56).
TEST(ProgressFillRect, MultipliesBeforeDividing) {
    // Odd sizes and ranges make most quotients inexact, such as 50 x 333 / 100 = 166 for position
    // 0 in -50..50, so a different order of operations would show.
    for (const LONG size : {1, 7, 99, 100, 200, 333, 640, 1000}) {
        for (const auto& [lower, upper] :
             {std::pair{0, 100}, std::pair{0, 3}, std::pair{-50, 50}, std::pair{7, 1000}}) {
            for (int position = lower; position <= upper; ++position) {
                const LONG expected =
                    LONG(std::int64_t(position - lower) * size / std::int64_t(upper - lower));
                const RECT across =
                    ProgressFillRect({0, 0, size, 10}, lower, upper, position, false);
                const RECT upwards =
                    ProgressFillRect({0, 0, 10, size}, lower, upper, position, true);
                ASSERT_EQ(across.right, expected)
                    << size << " " << lower << ".." << upper << " at " << position;
                // The vertical bar is measured from its lower end, so both directions must agree
                // on the same filled length.
                ASSERT_EQ(size - upwards.top, expected)
                    << size << " " << lower << ".." << upper << " at " << position << " vertical";
            }
        }
    }
    // The whole range of an int, where the difference of two bounds overflows an int.
    EXPECT_EQ(ProgressFillRect({0, 0, 200, 10}, INT_MIN, INT_MAX, INT_MAX, false).right, 200);
    // Position 0 is 2^31 steps above INT_MIN in a range of 2^32 - 1, a hair over half, which
    // truncates to 100.
    EXPECT_EQ(ProgressFillRect({0, 0, 200, 10}, INT_MIN, INT_MAX, 0, false).right, 100);
    // With swapped bounds both differences are negative and cancel out, so a position at the upper
    // argument still fills the bar.
    EXPECT_EQ(ProgressFillRect({0, 0, 200, 10}, INT_MAX, INT_MIN, INT_MIN, false).right, 200);
}

TEST(ProgressBar, EmptyBarShowsBackgroundAndTheLeftFrameLine) {
    TestCanvas canvas(200, 20, RGB(1, 2, 3));
    const RECT client{0, 0, 200, 20};
    PaintProgressBar(canvas.dc, client, ProgressFillRect(client, 0, 100, 0, false));
    // The filled part has no width here, yet the left line of its frame is still painted, stopping
    // one pixel short of the bottom.
    for (int y = 0; y < 19; ++y)
        EXPECT_EQ(canvas.At(0, y), kFrameLight) << y;
    EXPECT_EQ(canvas.At(0, 19), kBackground);
    EXPECT_EQ(canvas.Count({1, 0, 200, 20}, kBackground), 199 * 20);
}

TEST(ProgressBar, FilledPartHasTheBlendAndItsFrame) {
    TestCanvas canvas(200, 20, RGB(1, 2, 3));
    const RECT client{0, 0, 200, 20};
    PaintProgressBar(canvas.dc, client, ProgressFillRect(client, 0, 100, 100, false));
    // Top row and left column light (but for their last pixel), last column and row dark.
    EXPECT_EQ(canvas.At(0, 0), kFrameLight);
    EXPECT_EQ(canvas.At(198, 0), kFrameLight);
    EXPECT_EQ(canvas.At(0, 18), kFrameLight);
    EXPECT_EQ(canvas.At(199, 0), kFrameDark);
    EXPECT_EQ(canvas.At(199, 19), kFrameDark);
    EXPECT_EQ(canvas.At(0, 19), kFrameDark);
    // t = 0.3 x / w + 0.7 y / h: below 0.25 the start colour, at (50, 15) t = 0.6.
    EXPECT_EQ(canvas.At(1, 1), kStart);
    // Past the threshold this is (0.6 - 0.25) / 0.75 = 0.467 of the way: 224 + 31 x 0.467 = 238.5
    // and 192 x 0.467 = 89.6, both truncated.
    EXPECT_EQ(canvas.At(50, 15), RGB(238, 89, 89));
    EXPECT_EQ(canvas.Count(client, kBackground), 0);
}

TEST(ProgressBar, PartialBarKeepsTheBackgroundRightOfTheFrame) {
    TestCanvas canvas(200, 20, RGB(1, 2, 3));
    const RECT client{0, 0, 200, 20};
    PaintProgressBar(canvas.dc, client, ProgressFillRect(client, 0, 100, 37, false));
    // 37 percent of 200 pixels ends at column 74, exclusive, so 73 is the dark right edge and the
    // 126 columns after it are background.
    EXPECT_EQ(canvas.At(73, 5), kFrameDark);
    EXPECT_EQ(canvas.At(74, 5), kBackground);
    EXPECT_EQ(canvas.Count({74, 0, 200, 20}, kBackground), 126 * 20);
}

TEST(ProgressBar, NothingIsDrawnOutsideTheBar) {
    // An empty part's frame lies partly left of the bar; the bar keeps it inside.
    TestCanvas canvas(60, 30, RGB(1, 2, 3));
    // The bar sits away from the canvas edges, so a line drawn outside it would land on pixels
    // that can be counted.
    const RECT client{10, 5, 50, 25};
    PaintProgressBar(canvas.dc, client, ProgressFillRect(client, 0, 100, 0, false));
    PaintProgressBar(canvas.dc, {10, 5, 50, 25}, ProgressFillRect(client, 0, 100, 0, true));
    // Of 1800 pixels the 40 by 20 bar owns 800. Exactly 1000 must keep the starting colour after
    // both the horizontal and the vertical empty bar.
    EXPECT_EQ(canvas.Count({0, 0, 60, 30}, RGB(1, 2, 3)), 60 * 30 - 40 * 20);
}

} // namespace
