/*
 * Checks the steps around the single styles: which style numbers paint at all, when an overlay
 * counts as pending, and which siblings are kept out of the painting. For siblings the order
 * matters: ExcludeListedSiblings first cuts their areas out of the clip region of the canvas, then
 * PaintFrame fills what is left.
 */
#include "tests/frames/frame_test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr COLORREF kParent = RGB(203, 208, 222);
constexpr COLORREF kFill = RGB(228, 231, 238);

TEST(FramePaintPass, StylesOutsideTheRangePaintNothing) {
    for (int style : {0, 16, -1}) {
        FrameFields frame;
        frame.m_nStyle = style;
        TestCanvas canvas(40, 30, kParent);
        PaintFrame(canvas, frame, "Caption");
        EXPECT_EQ(canvas.Count({0, 0, 40, 30}, kParent), 40 * 30) << style;
    }
}

TEST(FramePaintPass, PendingOverlays) {
    FrameFields frame;
    frame.m_nStyle = 11;
    // Pending needs both style 11 and the capture flag, which is set in a new frame.
    EXPECT_TRUE(IsPendingOverlay(frame));
    frame.m_bCaptureHost = 0;
    EXPECT_FALSE(IsPendingOverlay(frame));
    frame.m_nStyle = 10;
    frame.m_bCaptureHost = 1;
    EXPECT_FALSE(IsPendingOverlay(frame));
}

TEST(FramePaintPass, ListedSiblingsThatShowKeepTheirArea) {
    // 1 visible, 2 hidden, 3 an overlay still waiting to compose, 4 an overlay that has
    // composed, 5 not a control of the dialog.
    const std::map<UINT, ListedSibling> siblings = {
        {1, {true, false, {10, 10, 20, 20}}},
        {2, {false, false, {30, 10, 40, 20}}},
        {3, {true, true, {50, 10, 60, 20}}},
        {4, {true, false, {70, 10, 80, 20}}},
    };
    // An empty result means that the id is unknown, and such an id must leave the clip region as
    // it is.
    const SiblingLookup find = [&](UINT id) -> std::optional<ListedSibling> {
        const auto it = siblings.find(id);
        if (it == siblings.end()) return std::nullopt;
        return it->second;
    };
    FrameFields frame;
    frame.m_nStyle = 8;
    frame.m_arrExcludeIds = {1, 2, 3, 4, 5};
    TestCanvas canvas(100, 30, kParent);
    ExcludeListedSiblings(canvas.dc, frame.m_arrExcludeIds, find);
    PaintFrame(canvas, frame);
    // The clip is lifted before reading, since GDI pixel reads fail outside the clip region.
    SelectClipRgn(canvas.dc, nullptr);
    EXPECT_EQ(canvas.Count({10, 10, 20, 20}, kParent), 100);
    EXPECT_EQ(canvas.Count({30, 10, 40, 20}, kFill), 100);
    EXPECT_EQ(canvas.Count({50, 10, 60, 20}, kFill), 100);
    EXPECT_EQ(canvas.Count({70, 10, 80, 20}, kParent), 100);
    // Siblings 1 and 4 keep 10 x 10 pixels each; the hidden and the pending one are painted over.
    EXPECT_EQ(canvas.Count({0, 0, 100, 30}, kFill), 3000 - 200);

    // With an empty list the whole client area is painted.
    TestCanvas whole(100, 30, kParent);
    ExcludeListedSiblings(whole.dc, {}, find);
    PaintFrame(whole, frame);
    EXPECT_EQ(whole.Count({0, 0, 100, 30}, kFill), 3000);
}

} // namespace
