/*
 * Checks that CMemoryDC collects drawing off screen and copies it to the target when it is
 * destroyed. Inner scopes therefore set the moment of the copy, and the target is read after they
 * close. Clip box, optional rectangle and font are all taken from the target, so they are set
 * before the object is built.
 */
#include "skin/memory_dc.h"
#include "tests/platform/gdi/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    // The clip box (1, 0, 6, 3) met with the rectangle (0, 1, 4, 3) leaves (1, 1, 4, 3), three
    // columns by two rows.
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
    // Removes the first clip so that the second case starts from the full target.
    dc->SelectClipRgn(nullptr);
    ExcludeClipRect(target.dc, 0, 0, 4, 2); // an empty clip box
    {
        CMemoryDC mem(dc);
        mem.FillSolidRect(CRect(0, 0, 4, 2), kRed);
    }
    EXPECT_EQ(target.picture(), (Picture{"....", "...."}));
}

TEST(CMemoryDC, DrawsWithTheTargetsFont) {
    Canvas target(60, 20);
    CFont font;
    font.CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FF_SWISS, "Arial CE");
    CDC* dc = CDC::FromHandle(target.dc);
    CFont* old = dc->SelectObject(&font);
    HDC memory = nullptr;
    {
        CMemoryDC mem(dc);
        // Kept so that the handle can be tested after its owner is gone.
        memory = mem.m_hDC;
        EXPECT_EQ(mem.GetCurrentFont()->m_hObject, font.m_hObject);
        mem.FillSolidRect(CRect(0, 0, 60, 20), kWhite);
        mem.SetBkMode(TRANSPARENT);
        CRect line(0, 0, 60, 20);
        // The literal is split because a hex escape takes every hex digit that follows, and the c
        // would be read as part of it.
        EXPECT_GT(mem.DrawText("Wy\xB3\xB9"
                               "cz",
                               -1, &line, DT_SINGLELINE | DT_VCENTER),
                  0);
    }
    // The text's extent as the target's font measures it, where the ink is.
    const CSize extent = dc->GetTextExtent("Wy\xB3\xB9"
                                           "cz",
                                           6);
    const Picture drawn = target.picture();
    int ink_right = 0;
    for (const std::string& row : drawn)
        for (int x = 0; x < 60; ++x)
            if (row[std::size_t(x)] != '.') ink_right = std::max(ink_right, x);
    // The ink must end between half the measured width and just past all of it, which a font of a
    // quite different size would miss.
    EXPECT_GT(ink_right, extent.cx / 2);
    EXPECT_LT(ink_right, extent.cx + 2);
    EXPECT_EQ(GetObjectType(memory), 0u); // ended with the object
    // The font must leave the device context before the CFont is destroyed, since GDI does not
    // delete a selected font.
    dc->SelectObject(old);
}

} // namespace
