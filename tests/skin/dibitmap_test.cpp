/*
 * Exercises CDIBitmap from both of its sources, a device bitmap and a bitmap resource, through its
 * whole, stretched and partial draws. Small canvases whose pixels read back as letters show what
 * was drawn. The device-context state shows whether a palette was realised and put back. The tests
 * separate pictures without a palette, which leave that state alone, from indexed ones, which do
 * not.
 */
#include "gdi/device_context.h"
#include "skin/bmp_palette.h"
#include "skin/dibitmap.h"
#include "tests/platform/gdi/canvas.h"
#include "win32/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Reaches the picture's members, as a painter deriving from the class could.
class TestPicture : public CDIBitmap {
public:
    const BITMAPINFO* info() const { return m_pInfo; }
    const CBmpPalette* palette() const { return m_pPalette; }
};

// Gives the drawing layer's own record of the canvas's device context, which holds details such as
// the realisation count. The canvas must still be alive.
const plat::gdi::DeviceContext& state_of(const Canvas& c) {
    return *plat::gdi::find_dc(c.dc);
}

// A picture read from a 3 × 4 device bitmap: columns red, green, blue; the bottom row black.
void load_columns(TestPicture& picture) {
    Canvas source(3, 4);
    source.fill({0, 0, 1, 3}, kRed);
    source.fill({1, 0, 2, 3}, kGreen);
    source.fill({2, 0, 3, 3}, kBlue);
    source.fill({0, 3, 3, 4}, kBlack);
    CBitmap* bitmap = CBitmap::FromHandle(source.bitmap);
    // A fatal assertion here leaves only this helper; the calling test carries on.
    ASSERT_TRUE(picture.CreateFromBitmap(CDC::FromHandle(source.dc), bitmap));
}

TEST(CDIBitmap, ReadsADeviceBitmapAsTwentyFourBitRowsBottomUp) {
    TestPicture picture;
    load_columns(picture);
    const BITMAPINFOHEADER& h = picture.info()->bmiHeader;
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biHeight, 4);
    EXPECT_EQ(h.biSizeImage, 48u); // 12 bytes a row
    EXPECT_EQ(picture.GetWidth(), 3);
    EXPECT_EQ(picture.GetHeight(), 4);
    EXPECT_EQ(picture.GetBits()[0], 0);        // the first row is the bottom one: black
    // Rows are 9 bytes padded to 12, so offset 12 starts the second row from the bottom, and 2 is
    // the red byte of its first pixel.
    EXPECT_EQ(picture.GetBits()[12 + 2], 255); // then red
    EXPECT_EQ(picture.palette(), nullptr);
}

TEST(CDIBitmap, DrawsInPartFromTheBottomRowWithoutTouchingPaletteOrStretchMode) {
    TestPicture picture;
    load_columns(picture);
    Canvas c(4, 3);
    // A mode set beforehand shows whether the draw changes it; this picture has no palette, so it
    // must stay.
    SetStretchBltMode(c.dc, HALFTONE);
    CDC* dc = CDC::FromHandle(c.dc);
    // Source bottom 4 = the picture's height: the copy ends on its bottom row.
    EXPECT_EQ(picture.DrawPart(dc, CRect(1, 0, 3, 2), CRect(1, 2, 3, 4)), 4);
    // Source columns 1 and 2 are green and blue. Source row 2 still has those colours and row 3 is
    // black, which gives the two rows drawn.
    EXPECT_EQ(c.picture(), (Picture{".gb.", ".##.", "...."}));
    EXPECT_EQ(GetStretchBltMode(c.dc), HALFTONE);
    EXPECT_EQ(state_of(c).realizations, 0);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
}

TEST(CDIBitmap, DrawsStretchedAndWhole) {
    TestPicture picture;
    load_columns(picture);
    Canvas c(6, 4);
    picture.DrawStretched(CDC::FromHandle(c.dc), 0, 0, 6, 2);
    // Each column doubles in width while four rows shrink to two; the second row drawn stands for
    // source rows 2 and 3 and shows the coloured one.
    EXPECT_EQ(c.picture(), (Picture{"rrggbb", "rrggbb", "......", "......"}));
    Canvas whole(3, 4);
    picture.Draw(CDC::FromHandle(whole.dc), 0, 0);
    EXPECT_EQ(whole.picture(), (Picture{"rgb", "rgb", "rgb", "###"}));
}

TEST(CDIBitmap, AnEmptyPictureDrawsNothing) {
    TestPicture picture;
    Canvas c(2, 2);
    CDC* dc = CDC::FromHandle(c.dc);
    // Drawing without a loaded picture must be harmless, so the calls are made on a freshly
    // constructed object.
    picture.DrawStretched(dc, 0, 0, 2, 2);
    EXPECT_EQ(picture.DrawPart(dc, CRect(0, 0, 2, 2), CRect(0, 0, 2, 2)), 0);
    EXPECT_EQ(c.picture(), (Picture{"..", ".."}));
    EXPECT_EQ(picture.GetColorTable(), nullptr);
    EXPECT_FALSE(picture.RebuildPalette());
}

TEST(CDIBitmap, AnIndexedPictureRealisesItsPaletteAroundEveryDraw) {
    // 2 × 1, 8 bits a pixel, four colours: index 3 then index 1.
    std::vector<DWORD> data(10 + 4 + 1);
    // The buffer is a packed bitmap: 40 bytes of header, 16 of colours and one row of two pixels
    // padded to 4, 60 bytes in all. DWORD elements keep the header aligned.
    auto* info = reinterpret_cast<BITMAPINFO*>(data.data());
    // The colour count of 4 matters: zero would mean 256 entries at 8 bits, and the pixels would
    // be looked for far behind the table.
    info->bmiHeader = {40, 2, 1, 1, 8, BI_RGB, 0, 0, 0, 4, 0};
    // In little-endian memory each value becomes blue, green, red, zero, the byte order of an
    // RGBQUAD.
    const DWORD colours[4] = {0x00000000, 0x00FF0000, 0x0000FF00, 0x000000FF}; // K R G B
    std::memcpy(reinterpret_cast<BYTE*>(info) + 40, colours, sizeof colours);
    auto* rows = reinterpret_cast<BYTE*>(info) + 40 + sizeof colours;
    rows[0] = 3;
    rows[1] = 1;
    RegisterResource(RT_BITMAP, 4501, data.data(), DWORD(data.size() * 4));
    HBITMAP section = static_cast<HBITMAP>(reinterpret_cast<HGDIOBJ>(
        LoadImageA(nullptr, MAKEINTRESOURCEA(4501), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    ASSERT_NE(section, nullptr);

    TestPicture picture;
    {
        Canvas reader(1, 1);
        ASSERT_TRUE(
            picture.CreateFromBitmap(CDC::FromHandle(reader.dc), CBitmap::FromHandle(section)));
    }
    // The picture must hold its own pixels and colours by now, as everything below runs after the
    // section is gone.
    DeleteObject(section);
    ASSERT_NE(picture.palette(), nullptr);
    EXPECT_EQ(picture.GetNumColors(), 4);
    EXPECT_EQ(const_cast<CBmpPalette*>(picture.palette())->GetEntryCount(), 4);
    EXPECT_EQ(picture.GetColorTable()[1].rgbRed, 255);
    EXPECT_EQ(picture.GetBits()[0], 3);

    Canvas c(2, 1);
    CDC* dc = CDC::FromHandle(c.dc);
    picture.Draw(dc, 0, 0);
    EXPECT_EQ(c.picture(), (Picture{"br"}));
    picture.DrawPart(dc, CRect(1, 0, 2, 1), CRect(0, 0, 1, 1));
    // Index 3, blue, is copied from column 0 over the red in column 1.
    EXPECT_EQ(c.picture(), (Picture{"bb"}));
    // One realisation for each of the two draws.
    EXPECT_EQ(state_of(c).realizations, 2);
    // The palette is put back after a draw, but the stretch mode stays as the draw set it.
    EXPECT_EQ(GetStretchBltMode(c.dc), COLORONCOLOR);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    EXPECT_FALSE(state_of(c).state.palette_background);
}

TEST(CDIBitmap, LoadsTheBannerWithoutAPaletteAndFailsOnMissingResources) {
    TestPicture picture;
    ASSERT_TRUE(picture.LoadFromResource(MAKEINTRESOURCEA(139)));
    EXPECT_EQ(picture.GetWidth(), 706);
    EXPECT_EQ(picture.GetHeight(), 73);
    EXPECT_EQ(picture.info()->bmiHeader.biBitCount, 24);
    EXPECT_EQ(picture.palette(), nullptr);
    Canvas c(2, 2);
    picture.DrawPart(CDC::FromHandle(c.dc), CRect(0, 0, 2, 2), CRect(0, 0, 2, 2));
    EXPECT_EQ(GetPixel(c.dc, 0, 0), kWhite); // the banner's top-left pixel

    // A resource that is not there leaves the picture as it was.
    EXPECT_FALSE(picture.LoadFromResource(MAKEINTRESOURCEA(4999)));
    // A failed resource load keeps the old picture, unlike a failed read from a device bitmap,
    // which drops it.
    EXPECT_EQ(picture.GetWidth(), 706);
}

TEST(CDIBitmap, AFailedReadLeavesNoPicture) {
    TestPicture picture;
    load_columns(picture);
    CBitmap nothing;
    EXPECT_FALSE(picture.CreateFromBitmap(nullptr, &nothing));
    EXPECT_EQ(picture.info(), nullptr);

    // The failure above emptied the picture, so it is loaded again to give the second failure
    // something to drop.
    load_columns(picture);
    Canvas source(2, 2);
    CDC no_device; // GetDIBits fails without a device context
    EXPECT_FALSE(picture.CreateFromBitmap(&no_device, CBitmap::FromHandle(source.bitmap)));
    EXPECT_EQ(picture.info(), nullptr);
    EXPECT_EQ(picture.GetBits(), nullptr);
}

} // namespace
