#include "gdi/icon.h"
#include "tests/platform/gdi/canvas.h"
#include "win32/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

void put16(std::vector<BYTE>& b, WORD v) {
    for (int shift = 0; shift < 16; shift += 8)
        b.push_back(BYTE(v >> shift));
}
void put32(std::vector<BYTE>& b, DWORD v) {
    for (int shift = 0; shift < 32; shift += 8)
        b.push_back(BYTE(v >> shift));
}
void put_header(std::vector<BYTE>& b, LONG w, LONG h, WORD bits, DWORD colors) {
    const BITMAPINFOHEADER header{40, w, h, 1, bits, BI_RGB, 0, 0, 0, colors, 0};
    const auto* p = reinterpret_cast<const BYTE*>(&header);
    b.insert(b.end(), p, p + sizeof header);
}

// A 3 × 2 picture of 8 bits a pixel, bottom-up, colours red, green, blue: the bottom row
// red green blue, the top row blue blue red.
std::vector<BYTE> indexed_resource() {
    std::vector<BYTE> b;
    put_header(b, 3, 2, 8, 3);
    for (DWORD c : {0x00FF0000u, 0x0000FF00u, 0x000000FFu})
        put32(b, c); // B G R X in memory
    // Rows are padded to 4 bytes, so the last index of each group of four is filler: 0 1 2 is the
    // bottom row, 2 2 0 the top.
    for (BYTE index : {0, 1, 2, 0, 2, 2, 0, 0})
        b.push_back(index);
    return b;
}

TEST(LoadImage, BitmapsComeAsSectionsOfTheirOwnFormatOrAsDeviceBitmaps) {
    static const std::vector<BYTE> data = indexed_resource();
    ASSERT_TRUE(RegisterResource(RT_BITMAP, "Test.Indexed", data.data(), DWORD(data.size())));

    // Names compare without regard to case.
    auto section = static_cast<HBITMAP>(reinterpret_cast<HGDIOBJ>(
        LoadImageA(nullptr, "TEST.INDEXED", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    ASSERT_NE(section, nullptr);
    BITMAP bm{};
    GetObjectA(section, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 8);
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);

    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    // GetPixel counts rows from the top, so y = 0 reads the row stored second and y = 1 the one
    // stored first.
    EXPECT_EQ(GetPixel(dc, 0, 0), kBlue);
    EXPECT_EQ(GetPixel(dc, 2, 0), kRed);
    EXPECT_EQ(GetPixel(dc, 1, 1), kGreen);
    SelectObject(dc, old);

    auto device = static_cast<HBITMAP>(
        reinterpret_cast<HGDIOBJ>(LoadImageA(nullptr, "test.indexed", IMAGE_BITMAP, 6, 4, 0)));
    GetObjectA(device, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidth, 6); // stretched to the size asked for
    SelectObject(dc, device);
    // Doubling 3 × 2 to 6 × 4 makes pixel (5, 3) come from source pixel (2, 1), the blue end of
    // the bottom row.
    EXPECT_EQ(GetPixel(dc, 5, 3), kBlue);
    // The bitmap has to leave the context before it is deleted below.
    SelectObject(dc, old);

    DeleteObject(section);
    DeleteObject(device);
    DeleteDC(dc);
}

TEST(LoadImage, MissingAndDamagedResourcesFail) {
    EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCEA(4321), IMAGE_BITMAP, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    static std::vector<BYTE> truncated = indexed_resource();
    // The whole resource is 40 + 12 + 8 = 60 bytes; at 57 only 5 of the 8 row bytes remain.
    truncated.resize(truncated.size() - 3); // the rows end early
    RegisterResource(RT_BITMAP, 4322, truncated.data(), DWORD(truncated.size()));
    EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCEA(4322), IMAGE_BITMAP, 0, 0, 0), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCEA(4322), 7, 0, 0, 0), nullptr);
}

TEST(Resources, FindResourceSeesNumbersAndTheirTextForm) {
    static const BYTE bytes[] = {1, 2, 3};
    RegisterResource(RT_RCDATA, 77, bytes, sizeof bytes);
    // The digits after # are read as decimal, so the leading zero still gives 77, while the x in
    // #7x spoils the number.
    HRSRC found = FindResourceA(nullptr, "#077", RT_RCDATA);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, found), 3u);
    EXPECT_EQ(LockResource(LoadResource(nullptr, found)), bytes);
    EXPECT_EQ(FindResourceA(nullptr, "#7x", RT_RCDATA), nullptr);
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(77), RT_BITMAP), nullptr);
}

// An icon file of one 2 × 2 image of 32 bits: alpha 255, 0, 128 and 255.
std::vector<BYTE> icon_file() {
    std::vector<BYTE> image;
    // An icon image states twice its height, here 4 for 2 rows, because the mask rows count too.
    put_header(image, 2, 4, 32, 0);
    // Bottom row first: (0, 1) half-transparent red, (1, 1) opaque blue.
    put32(image, 0x80FF0000);
    put32(image, 0xFF0000FF);
    // Top row: opaque green, fully transparent.
    put32(image, 0xFF00FF00);
    put32(image, 0x00FFFFFF);
    // Each of the 2 mask rows holds 2 bits padded to 4 bytes, which makes 8.
    for (int i = 0; i < 8; ++i)
        image.push_back(0); // the mask, unused with alpha
    std::vector<BYTE> file;
    put16(file, 0);
    put16(file, 1);
    put16(file, 1);
    for (BYTE field : {2, 2, 0, 0})
        file.push_back(field); // width, height, colours, reserved
    put16(file, 1);
    put16(file, 32);
    put32(file, DWORD(image.size()));
    // The image starts after the 6-byte header and one 16-byte directory entry, at offset 22.
    put32(file, 6 + 16);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

TEST(LoadImage, IconsKeepTheirAlphaAndDrawBlended) {
    static const std::vector<BYTE> file = icon_file();
    RegisterResource(RT_GROUP_ICON, 4400, file.data(), DWORD(file.size()));
    HICON icon = reinterpret_cast<HICON>(
        LoadImageA(nullptr, MAKEINTRESOURCEA(4400), IMAGE_ICON, 2, 2, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr);
    Canvas c(3, 2, kWhite);
    EXPECT_TRUE(DrawIcon(c.dc, 1, 0, icon));
    EXPECT_EQ(GetPixel(c.dc, 1, 0), kGreen);
    EXPECT_EQ(GetPixel(c.dc, 2, 0), kWhite);
    // Alpha 128 leaves 255 − 128 = 127 of the white in green and blue, while red stays 255.
    EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(255, 127, 127)); // half red over white
    EXPECT_EQ(GetPixel(c.dc, 2, 1), kBlue);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), kWhite);

    // The system size scales the image up.
    HICON large = reinterpret_cast<HICON>(
        LoadImageA(nullptr, MAKEINTRESOURCEA(4400), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
    ASSERT_NE(plat::gdi::find_icon(large), nullptr);
    EXPECT_EQ(plat::gdi::find_icon(large)->width, 32);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_TRUE(DestroyIcon(large));
    EXPECT_FALSE(DestroyIcon(large));
}

} // namespace
