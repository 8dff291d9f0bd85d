#include "framework/afx_gdi.h"
#include "tests/platform/gdi/canvas.h"

#include <gtest/gtest.h>

namespace {

TEST(CDC, Draw3dRectLeavesTheFarCornersToTheBottomRightColour) {
    Canvas c(5, 4);
    CDC* dc = CDC::FromHandle(c.dc);
    dc->Draw3dRect(CRect(0, 0, 4, 3), kRed, kBlue);
    EXPECT_EQ(c.picture(), (Picture{"rrrb.", "r..b.", "bbbb.", "....."}));
    EXPECT_EQ(dc->GetBkColor(), kBlue); // the lines are opaque fills in the background colour
}

TEST(CDC, Draw3dRectOfAnEmptyRectangleLeavesOnlyTheLeftLine) {
    // Width 0: the top, right and bottom lines fall outside the rectangle's column.
    Canvas c(3, 4);
    CDC::FromHandle(c.dc)->Draw3dRect(CRect(0, 0, 0, 4), kRed, kBlue);
    EXPECT_EQ(c.picture(), (Picture{"r..", "r..", "r..", "..."}));
}

TEST(CDC, FillSolidRectReachesBackForNegativeSizes) {
    Canvas c(4, 2);
    CDC* dc = CDC::FromHandle(c.dc);
    dc->FillSolidRect(3, 0, -2, 1, kGreen);
    dc->FillSolidRect(CRect(0, 1, 1, 2), kRed);
    EXPECT_EQ(c.picture(), (Picture{".gg.", "r..."}));
}

TEST(CDC, TemporariesNeverOwnTheirHandles) {
    HDC hdc = CreateCompatibleDC(nullptr);
    HBRUSH hbrush = CreateSolidBrush(kRed);
    CDC* temp = CDC::FromHandle(hdc);
    EXPECT_EQ(temp, CDC::FromHandle(hdc)); // one wrapper a handle
    EXPECT_EQ(CBrush::FromHandle(hbrush)->m_hObject, hbrush);
    CDC::DeleteTempMap();
    EXPECT_EQ(GetObjectType(hdc), OBJ_MEMDC);
    EXPECT_EQ(GetObjectType(hbrush), OBJ_BRUSH);
    DeleteDC(hdc);
    DeleteObject(hbrush);
}

TEST(CDC, SweepingTemporariesKeepsTheWrappersOfLiveHandles) {
    // A paint's worth of temporaries for device contexts that end at once: the wrappers of
    // ended ones are swept out, so the wrapper of a live handle stays where it was.
    HDC kept = CreateCompatibleDC(nullptr);
    CDC* wrapper = CDC::FromHandle(kept);
    for (int i = 0; i < 1000; ++i) {
        HDC passing = CreateCompatibleDC(nullptr);
        CDC::FromHandle(passing);
        DeleteDC(passing);
    }
    EXPECT_EQ(CDC::FromHandle(kept), wrapper);
    EXPECT_EQ(wrapper->m_hDC, kept);
    DeleteDC(kept);
}

TEST(CDC, SelectObjectAnswersThePreviousObjectAndOwnersDeleteTheirs) {
    HBRUSH kept = nullptr;
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 2, 2));
        CBitmap* old_bitmap = dc.SelectObject(&bitmap);
        ASSERT_NE(old_bitmap, nullptr);
        CBrush brush(kRed);
        kept = brush;
        CBrush* old = dc.SelectObject(&brush);
        EXPECT_EQ(old->m_hObject, GetStockObject(WHITE_BRUSH));
        EXPECT_EQ(dc.GetCurrentBrush()->m_hObject, brush.m_hObject);
        dc.SelectObject(old);
        dc.SelectObject(old_bitmap);
        CSize was = bitmap.SetBitmapDimension(7, 8);
        EXPECT_EQ(was, CSize(0, 0));
        EXPECT_EQ(bitmap.GetBitmapDimension(), CSize(7, 8));
    }
    EXPECT_EQ(GetObjectType(kept), 0u); // the brush went with its owner
}

TEST(CRect, IntersectsNormalisesAndMeasures) {
    CRect r(10, 10, 2, 4);
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(2, 4, 10, 10));
    EXPECT_EQ(r.Size(), CSize(8, 6));
    CRect common;
    EXPECT_TRUE(common.IntersectRect(&r, CRect(5, 0, 20, 5)));
    EXPECT_EQ(common, CRect(5, 4, 10, 5));
    EXPECT_FALSE(common.IntersectRect(&r, CRect(20, 20, 30, 30)));
    EXPECT_TRUE(common.IsRectNull());
    EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)).BottomRight(), CPoint(4, 6));
}

} // namespace
