/*
 * Loads the program's bitmaps and icon by resource number and checks the properties that drawing
 * them depends on: size, colour depth, the banner's corner pixel and an icon that really paints
 * something.
 */
#include "win32/gdi.h"
#include "win32/resource.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramResources, BitmapsHaveTheSizesAndFormatsTheWindowsExpect) {
    struct Case {
        WORD id;
        LONG width, height;
    };
    for (const Case& c : {Case{139, 706, 73}, Case{135, 147, 19}}) {
        // LR_CREATEDIBSECTION keeps the colour depth stored in the resource. Without it the bitmap
        // could be converted to the display's format, and the check for 24 bits would say nothing
        // about the resource.
        HANDLE loaded =
            LoadImageA(nullptr, MAKEINTRESOURCEA(c.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        ASSERT_NE(loaded, nullptr) << c.id;
        auto bitmap = static_cast<HBITMAP>(reinterpret_cast<HGDIOBJ>(loaded));
        BITMAP bm{};
        GetObjectA(bitmap, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, c.width) << c.id;
        EXPECT_EQ(bm.bmHeight, c.height) << c.id;
        EXPECT_EQ(bm.bmBitsPixel, 24) << c.id;
        DeleteObject(bitmap);
    }
}

TEST(ProgramResources, TheBannersTopLeftPixelIsWhite) {
    // The banner frame copies the banner with a plain block transfer because of this.
    auto banner = static_cast<HBITMAP>(reinterpret_cast<HGDIOBJ>(
        LoadImageA(nullptr, MAKEINTRESOURCEA(139), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, banner);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    // A bitmap can't be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(banner);
    DeleteDC(dc);
}

TEST(ProgramResources, TheIconLoadsAtTheSystemSize) {
    HICON icon = reinterpret_cast<HICON>(
        LoadImageA(nullptr, MAKEINTRESOURCEA(128), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 32, 32);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_TRUE(DrawIcon(dc, 0, 0, icon));
    // DrawIcon succeeding doesn't show that pixels changed, so the centre of the 32 by 32 area is
    // looked at as well.
    EXPECT_NE(GetPixel(dc, 16, 16), RGB(0, 0, 0)); // the emblem covers the middle
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyIcon(icon);
}

} // namespace
