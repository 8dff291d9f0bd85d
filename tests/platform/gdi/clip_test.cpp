/*
 * Exercises the clip region that limits drawing, the origins that shift logical coordinates, and
 * the saved states that bring both back. A clip or an origin is changed first, then a fill larger
 * than the expected area makes the result visible in the picture. Excluded rectangles are given in
 * logical coordinates but kept in device coordinates, so the order of origin and clip calls
 * matters. The last test draws through a window's device context over plain pixel memory instead
 * of a canvas.
 */
#include "gdi/window_dc.h"
#include "tests/platform/gdi/canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Clip, ExcludedRectanglesStayUntouchedAndTheBoxCoversTheRest) {
    Canvas c(6, 4);
    EXPECT_EQ(ExcludeClipRect(c.dc, 1, 1, 3, 3), COMPLEXREGION);
    EXPECT_EQ(ExcludeClipRect(c.dc, 5, 0, 6, 4), COMPLEXREGION);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
    // The first hole is surrounded by what remains and does not change the box; the second removes
    // all of column 5 and moves the right edge from 6 to 5. The temporary vector only provides an
    // address for EqualRect and lives until the call has returned.
    EXPECT_TRUE(EqualRect(&box, std::vector<RECT>{{0, 0, 5, 4}}.data()));
    c.fill({0, 0, 6, 4}, kRed);
    EXPECT_EQ(c.picture(), (Picture{"rrrrr.", "r..rr.", "r..rr.", "rrrrr."}));

    EXPECT_EQ(SelectClipRgn(c.dc, nullptr), SIMPLEREGION); // the whole bitmap again
    c.fill({0, 0, 6, 4}, kBlue);
    EXPECT_EQ(c.picture()[1], "bbbbbb");
}

TEST(Clip, IntersectAndSelectedRegionsCombine) {
    Canvas c(5, 3);
    HRGN region = CreateRectRgn(1, 0, 4, 3);
    EXPECT_EQ(SelectClipRgn(c.dc, region), SIMPLEREGION);
    DeleteObject(region); // the device context keeps its own copy
    // {1, 0, 4, 3} and {0, 1, 3, 3} share {1, 1, 3, 3}, still a single rectangle. The later {4, 0,
    // 5, 1} has no pixel in common with that, which empties the region.
    EXPECT_EQ(IntersectClipRect(c.dc, 0, 1, 3, 3), SIMPLEREGION);
    c.fill({0, 0, 5, 3}, kRed);
    EXPECT_EQ(c.picture(), (Picture{".....", ".rr..", ".rr.."}));
    EXPECT_EQ(IntersectClipRect(c.dc, 4, 0, 5, 1), NULLREGION);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), NULLREGION);
    EXPECT_TRUE(IsRectEmpty(&box));
}

TEST(Clip, ClipRegionsStayInDeviceCoordinatesWhenTheOriginMoves) {
    Canvas c(4, 2);
    SetWindowOrgEx(c.dc, 2, 0, nullptr);
    ExcludeClipRect(c.dc, 2, 0, 3, 2); // logical 2 is device 0
    // The hole must stay at device column 0. Had it been kept in logical coordinates, it would now
    // appear in column 2.
    SetWindowOrgEx(c.dc, 0, 0, nullptr);
    c.fill({0, 0, 4, 2}, kRed);
    EXPECT_EQ(c.picture(), (Picture{".rrr", ".rrr"}));
}

TEST(Origins, WindowAndViewportOriginsMoveLogicalCoordinates) {
    Canvas c(6, 3);
    POINT old{};
    SetWindowOrgEx(c.dc, 10, 10, &old);
    EXPECT_EQ(old.x, 0);
    SetViewportOrgEx(c.dc, 1, 0, nullptr);
    // Logical (10, 10) is device (1, 0).
    c.fill({10, 10, 12, 12}, kRed);
    RECT box;
    // The box comes back in logical coordinates: device x from 0 to 6, less the viewport's 1 and
    // plus the window's 10, is 9 to 15.
    GetClipBox(c.dc, &box);
    EXPECT_TRUE(EqualRect(&box, std::vector<RECT>{{9, 10, 15, 13}}.data()));
    EXPECT_EQ(c.picture(), (Picture{".rr...", ".rr...", "......"}));
}

TEST(SaveDC, RestoresAttributesOriginsObjectsAndClip) {
    Canvas c(4, 1);
    HBRUSH red = CreateSolidBrush(kRed);
    // The result is the number of the saved state. State 1 holds the defaults, state 2 the red
    // text, the red brush, the moved origin and the clip.
    EXPECT_EQ(SaveDC(c.dc), 1);
    SetTextColor(c.dc, kRed);
    SetBkMode(c.dc, TRANSPARENT);
    SetWindowOrgEx(c.dc, 3, 3, nullptr);
    SelectObject(c.dc, red);
    // With the origin at (3, 3) this is device pixel (0, 0), so the full blue row at the end
    // proves that the clip was restored too.
    ExcludeClipRect(c.dc, 3, 3, 4, 4);
    EXPECT_EQ(SaveDC(c.dc), 2);
    SetTextColor(c.dc, kBlue);

    // A negative number counts back from the latest state, a positive one names a state. Restoring
    // a state also removes it.
    EXPECT_TRUE(RestoreDC(c.dc, -1));
    EXPECT_EQ(GetTextColor(c.dc), kRed);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), red);
    EXPECT_FALSE(RestoreDC(c.dc, 2)); // gone with the restore above
    EXPECT_TRUE(RestoreDC(c.dc, 1));
    EXPECT_EQ(GetTextColor(c.dc), kBlack);
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    POINT org;
    GetWindowOrgEx(c.dc, &org);
    EXPECT_EQ(org.x, 0);
    c.fill({0, 0, 4, 1}, kBlue);
    EXPECT_EQ(c.picture(), (Picture{"bbbb"}));
    EXPECT_FALSE(RestoreDC(c.dc, -1)); // nothing saved any more
    // This succeeds because restoring state 1 put the white brush back in place of the red one.
    EXPECT_TRUE(DeleteObject(red));
}

TEST(WindowDc, DrawsOnlyIntoTheWindowsVisiblePartAtItsOrigin) {
    // A 6 × 3 back buffer; the window's client area starts at (2, 1) and its right column
    // is covered by something else.
    std::vector<plat::gdi::Pixel> pixels(18, 0x00FFFFFF);
    const plat::gdi::Surface buffer{pixels.data(), 6, 3, 6};
    // The visible region is in buffer coordinates; less the origin (2, 1) it is the {0, 0, 3, 2}
    // that GetClipBox answers below.
    HDC dc = plat::gdi::create_window_dc(buffer, {2, 1}, plat::gdi::Region({2, 1, 5, 3}));
    ASSERT_NE(dc, nullptr);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT all{-5, -5, 50, 50};
    FillRect(dc, &all, red);
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_TRUE(EqualRect(&box, std::vector<RECT>{{0, 0, 3, 2}}.data()));
    // A buffer pixel has red in bits 16 to 23, whereas a COLORREF has it in the lowest byte, so
    // comparing with kRed would look for blue.
    std::string drawn;
    for (plat::gdi::Pixel p : pixels)
        drawn += p == 0x00FF0000 ? 'r' : '.';
    EXPECT_EQ(drawn, "......"
                     "..rrr."
                     "..rrr.");
    EXPECT_FALSE(DeleteDC(dc)); // not a memory device context
    // A window's device context ends through its own call, and the second attempt fails because
    // the handle is already gone.
    EXPECT_TRUE(plat::gdi::release_window_dc(dc));
    EXPECT_FALSE(plat::gdi::release_window_dc(dc));
    DeleteObject(red);
}

} // namespace
