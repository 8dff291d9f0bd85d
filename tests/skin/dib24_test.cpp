/*
 * Checks the memory layout of CDib24, its refusal of impossible sizes and its drawing onto a
 * canvas.
 */
#include "skin/dib24.h"
#include "tests/platform/gdi/canvas.h"

#include <gtest/gtest.h>

namespace {

TEST(CDib24, RowsArePaddedToWholeWords) {
    struct Case {
        int width, stride;
    };
    // Three bytes a pixel, rounded up to a multiple of four: width 5 needs 15 bytes and gets 16,
    // width 706 needs 2118 and gets 2120.
    for (const Case& c : {Case{1, 4}, Case{4, 12}, Case{5, 16}, Case{706, 2120}}) {
        CDib24 dib;
        ASSERT_TRUE(dib.Create(c.width, 2));
        EXPECT_EQ(dib.m_nStride, c.stride) << c.width;
        // A negative height marks the rows as stored top-down.
        EXPECT_EQ(dib.m_bih.biHeight, -2);
        EXPECT_EQ(dib.m_bih.biSizeImage, DWORD(c.stride * 2));
        EXPECT_EQ(dib.m_bih.biBitCount, 24);
    }
}

TEST(CDib24, RefusesSizesItCannotHoldAndKeepsWhatItHad) {
    CDib24 dib;
    EXPECT_FALSE(dib.Create(0, 5));
    EXPECT_FALSE(dib.Create(4, -1));
    EXPECT_EQ(dib.m_pBits, nullptr);
    ASSERT_TRUE(dib.Create(3, 3));
    // These sizes would need 3 x 2^40 bytes; the refusal must come before the old 3 by 3 picture
    // is given up.
    EXPECT_FALSE(dib.Create(1 << 20, 1 << 20));
    EXPECT_EQ(dib.m_nWidth, 3);
    EXPECT_EQ(dib.m_nHeight, 3);
}

TEST(CDib24, PixelsAreBlueGreenRedFromTheTopAndDrawInOneCall) {
    CDib24 dib;
    ASSERT_TRUE(dib.Create(2, 2));
    dib.SetPixel(0, 0, kRed);
    dib.SetPixel(1, 0, kGreen);
    dib.SetPixel(0, 1, kBlue);
    dib.SetPixel(1, 1, RGB(1, 2, 3));
    EXPECT_EQ(dib.m_pBits[0], 0);   // blue
    EXPECT_EQ(dib.m_pBits[2], 255); // red
    // Blue byte of pixel (1, 1), one stride of 8 bytes down.
    EXPECT_EQ(dib.m_pBits[dib.m_nStride + 3], 3);
    Canvas c(3, 3);
    EXPECT_EQ(dib.Draw(CDC::FromHandle(c.dc), 1, 1), 2);
    EXPECT_EQ(c.picture(), (Picture{"...", ".rg", ".b?"}));
}

} // namespace
