#include "tests/platform/gdi/canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A DIB in memory: header, colour table and rows, laid out as the calls expect.
struct Dib {
    Dib(int width, int height, int bits, std::vector<RGBQUAD> colors = {})
        : storage((sizeof(BITMAPINFOHEADER) + (colors.size() + 1) * sizeof(RGBQUAD) + 3) / 4) {
        info().bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, WORD(bits), BI_RGB, 0, 0, 0,
                            DWORD(colors.size()),     0};
        if (!colors.empty())
            std::memcpy(info().bmiColors, colors.data(), colors.size() * sizeof(RGBQUAD));
        stride = ((width * bits + 31) / 32) * 4;
        rows.assign(std::size_t(stride) * std::size_t(height < 0 ? -height : height), 0xEE);
    }
    BITMAPINFO& info() { return *reinterpret_cast<BITMAPINFO*>(storage.data()); }
    // Writes a pixel of 24 bits (blue, green, red) at memory row m.
    void put24(int x, int m, COLORREF c) {
        BYTE* p = &rows[std::size_t(m * stride + x * 3)];
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
    }
    std::vector<DWORD> storage;
    std::vector<BYTE> rows;
    int stride;
};

// A 3 × 3 bottom-up picture: memory row 0 (the bottom row) red, row 1 green, row 2 blue.
Dib bottom_up_stripes() {
    Dib d(3, 3, 24);
    const COLORREF rows[3] = {kRed, kGreen, kBlue};
    for (int m = 0; m < 3; ++m)
        for (int x = 0; x < 3; ++x)
            d.put24(x, m, rows[m]);
    return d;
}

TEST(SetDIBitsToDevice, BottomUpRowsCountTheSourceFromTheBottom) {
    Dib d = bottom_up_stripes();
    EXPECT_EQ(d.stride, 12); // 9 bytes of pixels, padded
    Canvas c(4, 3);
    EXPECT_EQ(
        SetDIBitsToDevice(c.dc, 0, 0, 3, 3, 0, 0, 0, 3, d.rows.data(), &d.info(), DIB_RGB_COLORS),
        3);
    EXPECT_EQ(c.picture(), (Picture{"bbb.", "ggg.", "rrr."}));

    // A 2 × 2 part whose bottom is the picture's: source y = 3 - 3 = 0, from column 1.
    Canvas part(2, 2);
    SetDIBitsToDevice(part.dc, 0, 0, 2, 2, 1, 0, 0, 3, d.rows.data(), &d.info(), DIB_RGB_COLORS);
    EXPECT_EQ(part.picture(), (Picture{"gg", "rr"}));
    // Source y = 1: the part ends one row above the bottom.
    SetDIBitsToDevice(part.dc, 0, 0, 2, 2, 0, 1, 0, 3, d.rows.data(), &d.info(), DIB_RGB_COLORS);
    EXPECT_EQ(part.picture(), (Picture{"bb", "gg"}));
}

TEST(SetDIBitsToDevice, WideRowsConvertEveryPixel) {
    // Long enough for the blocks of eight and of four pixels that the conversion takes at a
    // time, plus a remainder; drawn from column 1 of the picture.
    constexpr int kWidth = 47;
    Dib d(kWidth, -1, 24);
    auto colour = [](int x) { return RGB(BYTE(x * 11), BYTE(200 - x * 5), BYTE(x * 3 + 1)); };
    for (int x = 0; x < kWidth; ++x)
        d.put24(x, 0, colour(x));
    Canvas c(kWidth, 1);
    SetDIBitsToDevice(c.dc, 0, 0, kWidth - 1, 1, 1, 0, 0, 1, d.rows.data(), &d.info(),
                      DIB_RGB_COLORS);
    for (int x = 0; x + 1 < kWidth; ++x)
        EXPECT_EQ(GetPixel(c.dc, x, 0), colour(x + 1)) << x;
    EXPECT_EQ(GetPixel(c.dc, kWidth - 1, 0), kWhite);
}

TEST(SetDIBitsToDevice, TopDownRowsAndPartialScanLines) {
    Dib d(2, -3, 24); // top-down: memory row 0 is the top
    for (int x = 0; x < 2; ++x) {
        d.put24(x, 0, kRed);
        d.put24(x, 1, kGreen);
        d.put24(x, 2, kBlue);
    }
    Canvas c(2, 3);
    SetDIBitsToDevice(c.dc, 0, 0, 2, 3, 0, 0, 0, 3, d.rows.data(), &d.info(), DIB_RGB_COLORS);
    EXPECT_EQ(c.picture(), (Picture{"rr", "gg", "bb"}));

    // Only memory rows 1 and 2 are in the buffer: row 0 is not drawn.
    Canvas partial(2, 3);
    SetDIBitsToDevice(partial.dc, 0, 0, 2, 3, 0, 0, 1, 2, d.rows.data() + d.stride, &d.info(),
                      DIB_RGB_COLORS);
    EXPECT_EQ(partial.picture(), (Picture{"..", "gg", "bb"}));
}

TEST(SetDIBitsToDevice, IndexedPicturesUseTheirColourTable) {
    const std::vector<RGBQUAD> table = {{0, 0, 255, 0}, {255, 0, 0, 0}}; // red, blue
    Dib one(9, 1, 1, table);
    one.rows[0] = 0b01010000;
    one.rows[1] = 0b10000000; // column 8
    Canvas c(9, 2);
    SetDIBitsToDevice(c.dc, 0, 0, 9, 1, 0, 0, 0, 1, one.rows.data(), &one.info(), DIB_RGB_COLORS);

    Dib eight(3, 1, 8, {{0, 0, 0, 0}, {0, 255, 0, 0}});
    eight.rows[0] = 1;
    eight.rows[1] = 0;
    eight.rows[2] = 1;
    SetDIBitsToDevice(c.dc, 0, 1, 3, 1, 0, 0, 0, 1, eight.rows.data(), &eight.info(),
                      DIB_RGB_COLORS);
    EXPECT_EQ(c.picture(), (Picture{"rbrbrrrrb", "g#g......"}));
}

TEST(SetDIBitsToDevice, IsClippedAndRefusesWhatItCannotRead) {
    Dib d = bottom_up_stripes();
    Canvas c(3, 3);
    ExcludeClipRect(c.dc, 0, 0, 3, 1);
    SetDIBitsToDevice(c.dc, 1, 0, 3, 3, 0, 0, 0, 3, d.rows.data(), &d.info(), DIB_RGB_COLORS);
    EXPECT_EQ(c.picture(), (Picture{"...", ".gg", ".rr"}));

    Dib rle = bottom_up_stripes();
    rle.info().bmiHeader.biCompression = 1;
    EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 3, 3, 0, 0, 0, 3, rle.rows.data(), &rle.info(),
                                DIB_RGB_COLORS),
              0);
    EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 3, 3, 0, 0, 0, 3, nullptr, &d.info(), DIB_RGB_COLORS),
              0);
}

TEST(StretchDIBits, StretchesTheWholePicture) {
    Dib d = bottom_up_stripes();
    Canvas c(2, 6);
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 2, 6, 0, 0, 3, 3, d.rows.data(), &d.info(), DIB_RGB_COLORS,
                            SRCCOPY),
              3);
    EXPECT_EQ(c.picture(), (Picture{"bb", "bb", "gg", "gg", "rr", "rr"}));
    // The bottom two rows at natural size: source y counts from the bottom here too.
    Canvas part(3, 2);
    StretchDIBits(part.dc, 0, 0, 3, 2, 0, 0, 3, 2, d.rows.data(), &d.info(), DIB_RGB_COLORS,
                  SRCCOPY);
    EXPECT_EQ(part.picture(), (Picture{"ggg", "rrr"}));
}

TEST(GetDIBits, ReadsRowsInTheRequestedOrderAndStride) {
    Canvas c(3, 2);
    c.fill({0, 0, 3, 1}, kRed);
    c.fill({2, 1, 3, 2}, kBlue);
    Dib d(3, 2, 24); // bottom-up
    EXPECT_EQ(GetDIBits(c.dc, c.bitmap, 0, 2, d.rows.data(), &d.info(), DIB_RGB_COLORS), 2);
    const std::vector<BYTE> expected = {
        255, 255, 255, 255, 255, 255, 255, 0, 0,   0, 0, 0, // bottom row, padding zeroed
        0,   0,   255, 0,   0,   255, 0,   0, 255, 0, 0, 0};
    EXPECT_EQ(d.rows, expected);

    Dib top(3, -2, 24);
    EXPECT_EQ(GetDIBits(c.dc, c.bitmap, 0, 1, top.rows.data(), &top.info(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(top.rows[0], 0);     // the top row is red: blue byte 0
    EXPECT_EQ(top.rows[2], 255);   // red byte
    EXPECT_EQ(top.rows[12], 0xEE); // only one line asked for
}

TEST(CreateDIBSection, ThirtyTwoBitSectionsShareTheirMemory) {
    Dib d(2, 2, 32); // bottom-up
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &d.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    static_cast<DWORD*>(bits)[0] = 0x00FF0000; // memory row 0 is the bottom row: red at (0, 1)
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    EXPECT_EQ(GetPixel(dc, 0, 1), kRed);
    SetPixel(dc, 1, 0, kBlue);
    EXPECT_EQ(static_cast<DWORD*>(bits)[3], 0x000000FFu);

    Dib indexed(2, 2, 8, {{0, 0, 0, 0}});
    EXPECT_EQ(CreateDIBSection(nullptr, &indexed.info(), DIB_RGB_COLORS, &bits, nullptr, 0),
              nullptr);
    EXPECT_EQ(bits, nullptr);
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
}

TEST(CreateDIBSection, IndexedSectionsAnswerGetDIBitsWithTheirTable) {
    Dib d(2, 1, 8, {{0, 0, 0, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}}); // black, red, blue
    HBITMAP section = CreateDIBSection(nullptr, &d.info(), DIB_RGB_COLORS, nullptr, nullptr, 0);
    ASSERT_NE(section, nullptr);
    BITMAP bm{};
    GetObjectA(section, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 8);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    SetPixel(dc, 0, 0, kBlue);
    SetPixel(dc, 1, 0, kRed);
    SelectObject(dc, old);

    Dib out(2, 1, 8, std::vector<RGBQUAD>(256));
    out.info().bmiHeader.biClrUsed = 0;
    EXPECT_EQ(GetDIBits(dc, section, 0, 1, out.rows.data(), &out.info(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(out.rows[0], 2);
    EXPECT_EQ(out.rows[1], 1);
    EXPECT_EQ(out.info().bmiHeader.biClrUsed, 3u);
    EXPECT_EQ(out.info().bmiColors[1].rgbRed, 255);
    DeleteObject(section);
    DeleteDC(dc);
}

} // namespace
