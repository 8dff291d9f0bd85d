#include "platform/gdi/canvas.h"
#include "skin/memory_dc.h"

#include <gtest/gtest.h>

namespace {

TEST(CMemoryDC, ShowsTheFinishedPaintOnlyWhenItEnds) {
    Canvas target(6, 3);
    CDC* dc = CDC::FromHandle(target.dc);
    {
        CMemoryDC mem(dc);
        mem.FillSolidRect(CRect(0, 0, 6, 3), kBlue);
        mem.FillSolidRect(CRect(1, 1, 3, 2), kRed);
        EXPECT_EQ(target.picture()[1], "......"); // nothing yet
    }
    EXPECT_EQ(target.picture(), (Picture{"bbbbbb", "brrbbb", "bbbbbb"}));
}

TEST(CMemoryDC, CoversTheClipBoxMetWithTheRectangleInTheTargetsCoordinates) {
    Canvas target(6, 3);
    CDC* dc = CDC::FromHandle(target.dc);
    dc->IntersectClipRect(1, 0, 6, 3);
    const CRect narrow(0, 1, 4, 3);
    {
        CMemoryDC mem(dc, &narrow); // covers (1, 1) to (4, 3)
        CRect box;
        mem.GetClipBox(&box);
        EXPECT_EQ(box, CRect(1, 1, 4, 3));
        mem.FillSolidRect(CRect(0, 0, 6, 3), kRed); // beyond the covered part: no effect
        mem.SetPixel(1, 1, kGreen);
    }
    EXPECT_EQ(target.picture(), (Picture{"......", ".grr..", ".rrr.."}));
}

TEST(CMemoryDC, CopiesNothingWhenTheRectangleMissesTheClipBox) {
    Canvas target(4, 2);
    CDC* dc = CDC::FromHandle(target.dc);
    dc->IntersectClipRect(0, 0, 2, 2);
    const CRect elsewhere(3, 0, 4, 2);
    {
        CMemoryDC mem(dc, &elsewhere);
        mem.FillSolidRect(CRect(0, 0, 4, 2), kRed);
    }
    dc->SelectClipRgn(nullptr);
    ExcludeClipRect(target.dc, 0, 0, 4, 2); // an empty clip box
    {
        CMemoryDC mem(dc);
        mem.FillSolidRect(CRect(0, 0, 4, 2), kRed);
    }
    EXPECT_EQ(target.picture(), (Picture{"....", "...."}));
}

TEST(CMemoryDC, DrawsWithTheTargetsFont) {
    Canvas target(2, 2);
    CFont font;
    font.CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FF_SWISS, "Arial CE");
    CDC* dc = CDC::FromHandle(target.dc);
    CFont* old = dc->SelectObject(&font);
    HDC memory = nullptr;
    {
        CMemoryDC mem(dc);
        memory = mem.m_hDC;
        EXPECT_EQ(mem.GetCurrentFont()->m_hObject, font.m_hObject);
    }
    EXPECT_EQ(GetObjectType(memory), 0u); // ended with the object
    dc->SelectObject(old);
}

} // namespace
