/*
 * Checks region arithmetic, first on the Region class directly and then through the CombineRgn
 * call and its handles. Results are judged by the area they cover and by their reported
 * complexity.
 */
#include "gdi/region.h"
#include "win32/gdi.h"

#include <gtest/gtest.h>

using plat::gdi::Rect;
using plat::gdi::Region;

namespace {

// Adds up the rectangles, which is the true area only if they do not overlap; an overlap would be
// counted twice and fail the comparison.
int area(const Region& r) {
    int a = 0;
    for (const Rect& x : r.rects())
        a += x.width() * x.height();
    return a;
}

TEST(Region, SubtractingAHoleLeavesTheFrameAround) {
    Region r(Rect{0, 0, 10, 10});
    r.subtract(Rect{2, 3, 5, 7});
    EXPECT_EQ(area(r), 100 - 12);
    EXPECT_FALSE(r.contains(2, 3));
    EXPECT_TRUE(r.contains(5, 3));
    EXPECT_EQ(r.complexity(), COMPLEXREGION);
    // The top three rows lie above the hole, so the result must equal a plain rectangle, however
    // the frame was split.
    r.intersect(Rect{0, 0, 10, 3});
    EXPECT_EQ(r, Region(Rect{0, 0, 10, 3}));
}

TEST(Region, CombineRgnModes) {
    struct Case {
        int mode;
        int kind;
        int area;
    };
    // a = 0..4 × 0..2, b = 2..6 × 0..2: they share 2..4.
    const Case cases[] = {{RGN_AND, SIMPLEREGION, 4},
                          {RGN_OR, SIMPLEREGION, 12},
                          {RGN_DIFF, SIMPLEREGION, 4},
                          {RGN_XOR, COMPLEXREGION, 8},
                          {RGN_COPY, SIMPLEREGION, 8}};
    for (const Case& c : cases) {
        HRGN a = CreateRectRgn(0, 0, 4, 2);
        HRGN b = CreateRectRgn(2, 0, 6, 2);
        HRGN out = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.kind) << c.mode;
        int pixels = 0;
        // Probes all 6 × 2 positions and adds the answers, relying on PtInRegion returning exactly
        // 1 for a hit. For RGN_XOR, columns 0, 1, 4 and 5 hit twice each, giving 8.
        for (int x = 0; x < 6; ++x)
            pixels += PtInRegion(out, x, 0) + PtInRegion(out, x, 1);
        EXPECT_EQ(pixels, c.area) << c.mode;
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(out);
    }
}

} // namespace
