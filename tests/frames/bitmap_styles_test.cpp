#include "tests/frames/frame_test_support.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kParent = RGB(203, 208, 222);

// Picture pixel (x, y): a colour that names its column and row.
COLORREF PictureColor(int x, int y) {
    return RGB(BYTE(10 * x), BYTE(100 + y), 7);
}

struct SplitCase {
    int width; // client width
    int split; // m_nSplitColumn
};

// Style 15 on a 10 x 4 picture in a client 6 rows high.
class Style15Split : public testing::TestWithParam<SplitCase> {};

TEST_P(Style15Split, LeftPartStretchedColumnAndRightPart) {
    const auto [W, s] = GetParam();
    constexpr int w = 10, h = 4, H = 6;
    FrameFields frame;
    frame.m_nStyle = 15;
    frame.m_nSplitColumn = s;
    LoadPicture(frame.m_dib, w, h, PictureColor);
    TestCanvas canvas(W, H, kParent);
    PaintFrame(canvas, frame);
    const int rightStart = W - w + s + 1;
    for (int x = 0; x < W; ++x) {
        int column = s; // the stretched column
        if (x >= rightStart)
            column = x - rightStart + s + 1;
        else if (x <= s - 2)
            column = x;
        for (int y = 0; y < h - 1; ++y)
            EXPECT_EQ(canvas.At(x, y), PictureColor(column, y)) << "x " << x << " y " << y;
        // The bottom picture row is the stretched column's, across the whole width.
        EXPECT_EQ(canvas.At(x, h - 1), PictureColor(s, h - 1)) << "x " << x;
        // Below the picture nothing is defined: the parent shows.
        EXPECT_EQ(canvas.At(x, H - 1), kParent) << "x " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Style15Split,
                         testing::Values(SplitCase{20, 6},  // wider than the picture: a gap
                                         SplitCase{10, 6},  // as wide: nothing stretched shows
                                         SplitCase{8, 6},   // narrower: right part covers left
                                         SplitCase{20, 0},  // no left part
                                         SplitCase{5, 7})); // split column beyond the client

TEST(Style15, PaintsNothingWithoutPictureOrWithTheSplitOutsideIt) {
    FrameFields frame;
    frame.m_nStyle = 15;
    TestCanvas empty(20, 6, kParent);
    PaintFrame(empty, frame);
    EXPECT_EQ(empty.Count({0, 0, 20, 6}, kParent), 20 * 6);

    LoadPicture(frame.m_dib, 10, 4, PictureColor);
    for (int split : {10, 11}) {
        frame.m_nSplitColumn = split;
        TestCanvas canvas(20, 6, kParent);
        PaintFrame(canvas, frame);
        EXPECT_EQ(canvas.Count({0, 0, 20, 6}, kParent), 20 * 6);
    }
}

TEST(Style15, CornerColourAndMagentaTopLeft) {
    FrameFields frame;
    frame.m_nStyle = 15;
    frame.m_nSplitColumn = 2;
    frame.m_bCornerColor = true;
    frame.m_clrCorner = RGB(1, 2, 3);
    LoadPicture(frame.m_dib, 6, 4,
                [](int x, int y) { return (x == 0 || x == 5) ? kMagenta : PictureColor(x, y); });
    TestCanvas canvas(12, 4, kParent);
    PaintFrame(canvas, frame);
    for (const POINT& p : {POINT{0, 0}, POINT{0, 3}, POINT{11, 0}, POINT{11, 3}})
        EXPECT_EQ(canvas.At(p.x, p.y), RGB(1, 2, 3));
    EXPECT_EQ(canvas.At(1, 3), RGB(165, 165, 154));
    EXPECT_EQ(canvas.At(10, 3), RGB(165, 165, 154));
    // Magenta at the surface's top-left makes every magenta pixel transparent.
    EXPECT_EQ(canvas.At(0, 1), kParent);
    EXPECT_EQ(canvas.At(11, 1), kParent);
    EXPECT_EQ(canvas.At(5, 1), PictureColor(2, 1));
}

constexpr COLORREF Bar(DWORD rrggbb) {
    return RGB(BYTE(rrggbb >> 16), BYTE(rrggbb >> 8), BYTE(rrggbb));
}

TEST(Style10, BuildsTheGradientAndCachesIt) {
    FrameFields frame;
    frame.m_nStyle = 10;
    TestCanvas canvas(8, 100, kParent);
    PaintFrame(canvas, frame);
    // Row y shows entry floor(0.7 y); the last row is black.
    EXPECT_EQ(canvas.At(3, 0), Bar(0xA2BDD9));
    EXPECT_EQ(canvas.At(3, 10), Bar(0x75A4D3));
    EXPECT_EQ(canvas.At(3, 50), Bar(0x1540BB));
    EXPECT_EQ(canvas.At(3, 98), Bar(0x3E67C3));
    EXPECT_EQ(canvas.At(3, 99), RGB(0, 0, 0));
    EXPECT_EQ(frame.m_bRebuildGradient, 0);
    ASSERT_NE(frame.m_bmpGradient.GetSafeHandle(), nullptr);
    SIZE size{};
    GetBitmapDimensionEx(HBITMAP(frame.m_bmpGradient), &size);
    EXPECT_EQ(size.cx, 8);
    EXPECT_EQ(size.cy, 100);
}

TEST(Style10, AfterAResizeTheCacheIsStretchedNotRebuilt) {
    FrameFields frame;
    frame.m_nStyle = 10;
    TestCanvas first(8, 100, kParent);
    PaintFrame(first, frame);
    const HGDIOBJ cache = frame.m_bmpGradient.GetSafeHandle();

    TestCanvas resized(16, 200, kParent);
    PaintFrame(resized, frame);
    EXPECT_EQ(frame.m_bmpGradient.GetSafeHandle(), cache);
    EXPECT_EQ(frame.m_bRebuildGradient, 0);
    EXPECT_EQ(resized.At(15, 0), Bar(0xA2BDD9));
    EXPECT_EQ(resized.At(15, 100), Bar(0x1540BB));
    // A gradient built at height 200 would show entry 69 on row 198; the stretched cache
    // shows its black last row there.
    EXPECT_EQ(resized.At(15, 198), RGB(0, 0, 0));
}

TEST(Style10, OtherFlagValuesRebuildEveryTimeAndAnEmptyClientPaintsNothing) {
    FrameFields frame;
    frame.m_nStyle = 10;
    frame.m_bRebuildGradient = 2;
    TestCanvas canvas(8, 50, kParent);
    PaintFrame(canvas, frame);
    EXPECT_EQ(canvas.At(0, 49), RGB(0, 0, 0));
    EXPECT_EQ(frame.m_bRebuildGradient, 2);
    EXPECT_EQ(frame.m_bmpGradient.GetSafeHandle(), nullptr);

    FrameFields flat;
    flat.m_nStyle = 10;
    TestCanvas host(8, 10, kParent);
    PaintFrameStyle({host.dc, 8, 0, ""}, flat, {});
    EXPECT_EQ(flat.m_bRebuildGradient, 1);
    EXPECT_EQ(host.Count({0, 0, 8, 10}, kParent), 80);
}

// An overlay picture 4 x 3: magenta but for its middle column.
COLORREF OverlayColor(int x, int) {
    return x == 1 ? RGB(9, 9, 9) : kMagenta;
}

TEST(Style11, WithoutHostThePictureIsStretchedOverTheControl) {
    FrameFields frame;
    frame.m_nStyle = 11;
    LoadPicture(frame.m_dib, 4, 3, OverlayColor);
    TestCanvas canvas(8, 6, kParent);
    PaintFrame(canvas, frame);
    EXPECT_EQ(canvas.At(0, 0), kParent);
    EXPECT_EQ(canvas.At(2, 0), RGB(9, 9, 9));
    EXPECT_EQ(canvas.At(3, 5), RGB(9, 9, 9));
    EXPECT_EQ(canvas.At(7, 5), kParent);

    // With a top-left pixel that is not magenta the whole picture is copied.
    LoadPicture(frame.m_dib, 4, 3, [](int x, int) { return x == 0 ? RGB(9, 9, 9) : kMagenta; });
    TestCanvas opaque(8, 6, kParent);
    PaintFrame(opaque, frame);
    EXPECT_EQ(opaque.At(7, 5), kMagenta);
    EXPECT_EQ(frame.m_bCaptureHost, 1);
}

TEST(Style11, WithHostTheMagentaShowsTheHostsGradientAlignedWithIt) {
    FrameFields host;
    host.m_nStyle = 10;
    FrameFields overlay;
    overlay.m_nStyle = 11;
    overlay.m_nHostId = 1;
    LoadPicture(overlay.m_dib, 4, 3, OverlayColor);
    const POINT offset{2, 30};

    // Painted before the host has cached its gradient: nothing to compose from yet.
    TestCanvas early(4, 3, kParent);
    PaintFrame(early, overlay, "", {&host, offset});
    EXPECT_EQ(early.Count({0, 0, 4, 3}, kParent), 12);
    EXPECT_EQ(overlay.m_bCaptureHost, 1);

    TestCanvas hostCanvas(8, 100, kParent);
    PaintFrame(hostCanvas, host);
    TestCanvas canvas(4, 3, kParent);
    PaintFrame(canvas, overlay, "", {&host, offset});
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(canvas.At(0, y), hostCanvas.At(offset.x, offset.y + y));
        EXPECT_EQ(canvas.At(1, y), RGB(9, 9, 9));
        EXPECT_EQ(canvas.At(3, y), hostCanvas.At(offset.x + 3, offset.y + y));
    }
    EXPECT_EQ(overlay.m_bCaptureHost, 0);
    ASSERT_NE(overlay.m_bmpComposite.GetSafeHandle(), nullptr);

    // Later paints repeat the stored composite without looking at the host.
    host.m_bRebuildGradient = 1;
    TestCanvas again(4, 3, kParent);
    PaintFrame(again, overlay, "", {&host, offset});
    EXPECT_EQ(again.Pixels({0, 0, 4, 3}), canvas.Pixels({0, 0, 4, 3}));
}

} // namespace
