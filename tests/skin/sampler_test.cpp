// Draws one picture of what the drawing layer does — the program's bitmaps and icon, block
// transfers, CDib24 gradients and text in the four faces the skin asks for, Polish letters
// included — and writes it to gdi_sampler.png in the build folder for a reader to look at.
#include "skin/dib24.h"
#include "skin/dibitmap.h"
#include "tests/platform/gdi/canvas.h"
#include "tests/support/png_file.h"
#include "win32/gdi_text.h"
#include "win32/resource.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 330;

// "Zażółć gęślą jaźń! ZAŻÓŁĆ GĘŚLĄ JAŹŃ 0123" in the code page the program's texts use.
const char kPolish[] = "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1! "
                       "ZA\xAF\xD3\xA3\xC6 G\xCA\x8CL\xA5 JA\x8F\xD1 0123";

struct Face {
    const char* name;
    int height;
    int weight;
};
// The dialog font, the button caption, the frame caption, the templates' font.
const Face kFaces[] = {{"MS Sans Serif", -12, FW_NORMAL},
                       {"Arial CE", -13, FW_BOLD},
                       {"Trebuchet", -15, FW_BOLD},
                       {"MS Shell Dlg", -11, FW_NORMAL}};
constexpr int kTextTop = 210;
constexpr int kLineHeight = 28;

HBITMAP load_bitmap(WORD id) {
    return static_cast<HBITMAP>(reinterpret_cast<HGDIOBJ>(
        LoadImageA(nullptr, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

void draw_pictures(CDC* dc) {
    // The banner as the skin's pictures hold it.
    CDIBitmap picture;
    ASSERT_TRUE(picture.LoadFromResource(MAKEINTRESOURCEA(139)));
    picture.Draw(dc, 7, 8);

    // The mark at its size and stretched twice; the icon at three sizes.
    HDC source = CreateCompatibleDC(dc->m_hDC);
    HBITMAP mark = load_bitmap(135);
    HGDIOBJ old = SelectObject(source, mark);
    BitBlt(dc->m_hDC, 10, 92, 147, 19, source, 0, 0, SRCCOPY);
    StretchBlt(dc->m_hDC, 170, 86, 294, 38, source, 0, 0, 147, 19, SRCCOPY);
    SelectObject(source, old);
    DeleteObject(mark);
    for (int size : {16, 32, 64}) {
        HICON icon = reinterpret_cast<HICON>(
            LoadImageA(nullptr, MAKEINTRESOURCEA(128), IMAGE_ICON, size, size, 0));
        DrawIcon(dc->m_hDC, 480 + size * 2, 80 + (64 - size) / 2, icon);
        DestroyIcon(icon);
    }

    // A magenta-keyed shape laid over a checkerboard with TransparentBlt.
    for (int y = 0; y < 48; y += 8)
        for (int x = 0; x < 96; x += 8)
            dc->FillSolidRect(10 + x, 140 + y, 8, 8,
                              (x + y) / 8 % 2 ? RGB(200, 200, 200) : RGB(255, 255, 255));
    HBITMAP shape = CreateCompatibleBitmap(source, 48, 24);
    old = SelectObject(source, shape);
    RECT all{0, 0, 48, 24};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(source, &all, magenta);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 48; ++x)
            if ((x - 24) * (x - 24) + (y - 12) * (y - 12) * 4 < 22 * 22)
                SetPixel(source, x, y, RGB(27, 72, 192));
    TransparentBlt(dc->m_hDC, 10, 140, 96, 48, source, 0, 0, 48, 24, RGB(255, 0, 255));
    SelectObject(source, old);
    DeleteObject(shape);
    DeleteObject(magenta);
    DeleteDC(source);

    // CDib24 gradients: red to pink across, and a hue sweep.
    CDib24 bar;
    ASSERT_TRUE(bar.Create(300, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 300; ++x)
            bar.SetPixel(x, y, RGB(224 + 31 * x / 299, 192 * x / 299, 192 * x / 299 + y));
    bar.Draw(dc, 130, 140);
    CDib24 sweep;
    ASSERT_TRUE(sweep.Create(300, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 300; ++x) {
            const int h = x * 6 * 255 / 300, seg = h / 255, f = h % 255;
            const int rgb[6][3] = {{255, f, 0},       {255 - f, 255, 0}, {0, 255, f},
                                   {0, 255 - f, 255}, {f, 0, 255},       {255, 0, 255 - f}};
            const int* c = rgb[seg];
            sweep.SetPixel(x, y,
                           RGB(BYTE(c[0] * (16 - y / 2) / 16), BYTE(c[1] * (16 - y / 2) / 16),
                               BYTE(c[2] * (16 - y / 2) / 16)));
        }
    sweep.Draw(dc, 130, 170);
}

void draw_text(CDC* dc) {
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    int top = kTextTop;
    for (const Face& face : kFaces) {
        CFont font;
        font.CreateFont(face.height, 0, 0, 0, face.weight, 0, 0, 0, ANSI_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                        DEFAULT_PITCH | FF_SWISS, face.name);
        CFont* old = dc->SelectObject(&font);
        RECT name{10, top, 150, top + kLineHeight};
        DrawTextA(dc->m_hDC, face.name, -1, &name, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        RECT line{160, top, kWidth - 10, top + kLineHeight};
        DrawTextA(dc->m_hDC, kPolish, -1, &line, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        dc->SelectObject(old);
        top += kLineHeight;
    }
}

TEST(Sampler, WritesAPictureOfTheDrawingLayer) {
    Canvas canvas(kWidth, kHeight, RGB(255, 255, 255));
    CDC* dc = CDC::FromHandle(canvas.dc);
    draw_pictures(dc);
    draw_text(dc);

    tlg::test::RgbImage image{kWidth, kHeight, {}};
    image.pixels.resize(std::size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF c = GetPixel(canvas.dc, x, y);
            image.pixels[std::size_t(y) * kWidth + std::size_t(x)] =
                std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
        }
    ASSERT_TRUE(tlg::test::WritePng(TLG_SAMPLER_PATH, image));
    tlg::test::RgbImage back;
    ASSERT_TRUE(tlg::test::ReadPng(TLG_SAMPLER_PATH, back));
    EXPECT_EQ(back.width, kWidth);
    EXPECT_EQ(back.pixels, image.pixels);

    // The banner's corner, and ink on every line of text.
    EXPECT_EQ(GetPixel(canvas.dc, 7, 8), RGB(255, 255, 255));
    for (int line = 0; line < 4; ++line) {
        int ink = 0;
        for (int y = kTextTop + line * kLineHeight; y < kTextTop + (line + 1) * kLineHeight; ++y)
            for (int x = 160; x < kWidth - 10; ++x)
                ink += GetPixel(canvas.dc, x, y) == RGB(0, 0, 0);
        EXPECT_GT(ink, 100) << kFaces[line].name;
    }
}

} // namespace
