/*
 * Follows GDI objects from creation through selection to deletion, and checks what each kind
 * reports about itself. Selecting an object hands back the one it displaces, and an object of
 * one's own can be deleted only when no device context holds it, so the tests select stock objects
 * or the previous ones again before they delete. The palette test also looks at the DeviceContext
 * behind the handle.
 */
#include "gdi/device_context.h"
#include "tests/platform/gdi/canvas.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Objects, SelectAnswersThePreviousObjectOfItsKind) {
    Canvas c(2, 2);
    HBRUSH brush = CreateSolidBrush(kRed);
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "MS Sans Serif");
    // A new device context starts with the stock brush and font, so those come back first. Each
    // kind has its own place, and choosing a font leaves the brush and the bitmap selected.
    EXPECT_EQ(SelectObject(c.dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(c.dc, font), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_FONT), font);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BITMAP), c.bitmap);
    EXPECT_EQ(SelectObject(c.dc, GetStockObject(WHITE_BRUSH)), brush);
    EXPECT_EQ(SelectObject(c.dc, GetStockObject(SYSTEM_FONT)), font);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(font));
}

TEST(Objects, SelectedObjectsAreNotDeletedAndStockObjectsNever) {
    Canvas c(2, 2);
    // The refusal leaves the bitmap usable; the canvas deselects and deletes it in its destructor.
    EXPECT_FALSE(DeleteObject(c.bitmap)); // still selected
    HBRUSH brush = CreateSolidBrush(kRed);
    SelectObject(c.dc, brush);
    EXPECT_FALSE(DeleteObject(brush));
    // Any other brush would release this one, and the null brush serves as well as a visible one.
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush)); // a stale handle finds nothing
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SelectObject(c.dc, brush), nullptr);

    HGDIOBJ hollow = GetStockObject(NULL_BRUSH);
    // Success does not mean that the object is gone: the stock brush still answers its type
    // afterwards.
    EXPECT_TRUE(DeleteObject(hollow)); // no effect
    EXPECT_EQ(GetObjectType(hollow), OBJ_BRUSH);
}

TEST(Objects, ABitmapIsSelectedIntoOneDeviceContextAtATime) {
    Canvas c(2, 2);
    HDC other = CreateCompatibleDC(c.dc);
    // The canvas still holds the bitmap, so the second device context gets null instead of a
    // previous object, and stays a working memory device context.
    EXPECT_EQ(SelectObject(other, c.bitmap), nullptr);
    EXPECT_EQ(GetObjectType(other), OBJ_MEMDC);
    DeleteDC(other);
}

TEST(Objects, GetObjectDescribesEachKind) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 7, 3);
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(bitmap, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmPlanes, 1);
    // Without a buffer the call only answers the size that one would need.
    EXPECT_EQ(GetObjectA(bitmap, 0, nullptr), int(sizeof(BITMAP)));

    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    LOGBRUSH lb{};
    GetObjectA(brush, sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
    EXPECT_EQ(lb.lbStyle, BS_SOLID);

    HFONT font = CreateFontA(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS,
                             "Trebuchet");
    LOGFONTA lf{};
    GetObjectA(font, sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -15);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_STREQ(lf.lfFaceName, "Trebuchet");

    SIZE size{};
    // These dimensions are merely a pair of numbers kept with the bitmap; they have nothing to do
    // with its 7 × 3 pixels.
    EXPECT_TRUE(SetBitmapDimensionEx(bitmap, 70, 30, nullptr));
    EXPECT_TRUE(GetBitmapDimensionEx(bitmap, &size));
    EXPECT_EQ(size.cx, 70);
    EXPECT_EQ(size.cy, 30);

    DeleteObject(bitmap);
    DeleteObject(brush);
    DeleteObject(font);
    DeleteDC(dc);
}

TEST(Objects, CompatibleBitmapsRefuseImpossibleSizes) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, -1, 4), nullptr);
    // The product is 2 to the power of 40, which wraps to 0 in 32 bits. A check on the wrapped
    // product would take this for the empty bitmap that is allowed below.
    EXPECT_EQ(CreateCompatibleBitmap(dc, 1 << 20, 1 << 20), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 4, 4), nullptr);
    HBITMAP empty = CreateCompatibleBitmap(dc, 0, 0); // a valid bitmap without pixels
    ASSERT_NE(empty, nullptr);
    SelectObject(dc, empty);
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
    // Deleting the device context releases the bitmap still selected into it, so the bitmap can be
    // deleted next without selecting the old one back.
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(empty));
}

TEST(Palettes, SelectionAndRealisationAreKept) {
    Canvas c(1, 1);
    // LOGPALETTE already contains one entry, so three entries need room for two more behind it.
    // The alignment makes the buffer fit for the cast.
    alignas(LOGPALETTE) unsigned char storage[sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY)];
    auto* lp = reinterpret_cast<LOGPALETTE*>(storage);
    lp->palVersion = 0x300;
    lp->palNumEntries = 3;
    const PALETTEENTRY entries[3] = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};
    std::memcpy(lp->palPalEntry, entries, sizeof entries);
    HPALETTE palette = CreatePalette(lp);
    ASSERT_NE(palette, nullptr);

    HPALETTE old = SelectPalette(c.dc, palette, FALSE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(c.dc), 3u);
    // The realisation count and the background flag are read from the DeviceContext itself; the
    // flag keeps the FALSE given to SelectPalette.
    const plat::gdi::DeviceContext* dc = plat::gdi::find_dc(c.dc);
    EXPECT_EQ(dc->realizations, 1);
    EXPECT_FALSE(dc->state.palette_background);
    EXPECT_FALSE(DeleteObject(palette)); // selected
    EXPECT_EQ(SelectPalette(c.dc, old, FALSE), palette);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PAL), old);
    // Colours are never mapped through the palette.
    EXPECT_EQ(SetPixel(c.dc, 0, 0, RGB(1, 2, 3)), RGB(1, 2, 3));

    PALETTEENTRY back[3]{};
    // Five entries are requested from index 1, but only entries 1 and 2 remain, so back[1] is the
    // palette's last entry, blue.
    EXPECT_EQ(GetPaletteEntries(palette, 1, 5, back), 2u);
    EXPECT_EQ(back[1].peBlue, 255);
    WORD count = 0;
    // For a palette, GetObjectA delivers just the number of entries as a WORD, not a structure.
    GetObjectA(palette, sizeof count, &count);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(DeleteObject(palette));
}

} // namespace
