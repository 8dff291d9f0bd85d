// Paints every frame style, the four button looks and bars at 0, 37 and 100 percent on one
// dialog-coloured picture and saves it as skin_gallery.png in the build folder, for a reader
// to look at.
#include "skin/button_painter.h"
#include "skin/progress_painter.h"
#include "tests/frames/frame_test_support.h"
#include "tests/support/png_file.h"
#include "win32/gdi_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr COLORREF kDialog = RGB(203, 208, 222);

// Paints as a child control at `rect` is painted: its own origin, clipped to its area.
template <class Paint> void AsControl(HDC dc, const RECT& rect, Paint&& paint) {
    // Saving the state lets RestoreDC bring back both the origin and the clip region. Without it
    // the clip areas of successive controls would intersect and later ones would vanish.
    const int saved = SaveDC(dc);
    SetViewportOrgEx(dc, rect.left, rect.top, nullptr);
    // The rectangle is in logical coordinates, so the origin has to be moved first for it to land
    // on the control.
    IntersectClipRect(dc, 0, 0, rect.right - rect.left, rect.bottom - rect.top);
    paint(rect.right - rect.left, rect.bottom - rect.top);
    RestoreDC(dc, saved);
}

// Draws labels and frames on a canvas it only refers to, so the canvas must outlive it. The label
// font is its own and is deleted with it.
class Gallery {
public:
    explicit Gallery(TestCanvas& canvas) : m_canvas(canvas) {
        m_label = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "MS Sans Serif");
    }
    ~Gallery() { DeleteObject(m_label); }

    void Label(int x, int y, const char* text) {
        HGDIOBJ old = SelectObject(m_canvas.dc, m_label);
        SetBkMode(m_canvas.dc, TRANSPARENT);
        SetTextColor(m_canvas.dc, RGB(0, 0, 0));
        RECT r{x, y, x + 300, y + 14};
        DrawTextA(m_canvas.dc, text, -1, &r, DT_LEFT | DT_SINGLELINE);
        // Puts the previous font back, because GDI does not delete a font properly while it is
        // selected into a device context.
        SelectObject(m_canvas.dc, old);
    }

    void Frame(FrameFields& frame, const RECT& rect, const char* caption,
               const FrameHost& host = {}, bool labelled = true) {
        // The label lies in the 14 rows above the control and is drawn before AsControl clips to
        // the control's area.
        if (labelled)
            Label(rect.left, rect.top - 14, ("style " + std::to_string(frame.m_nStyle)).c_str());
        AsControl(m_canvas.dc, rect, [&](int w, int h) {
            PaintFrameStyle({m_canvas.dc, w, h, caption}, frame, host);
        });
    }

private:
    TestCanvas& m_canvas;
    HFONT m_label;
};

TEST(SkinGallery, EveryStyleButtonLookAndBarSavedAsPng) {
    TestCanvas canvas(800, 540, kDialog);
    Gallery gallery(canvas);

    // Sixteen entries let the style number serve as the index; entry 0 is not painted.
    FrameFields frames[16];
    for (int style = 1; style <= 15; ++style) {
        frames[style].m_nStyle = style;
        frames[style].m_font.Attach(CreateCaptionFont());
    }
    // Squares of 8 pixels in a 16 x 16 picture make one full period of the checkerboard, so
    // neighbouring tiles join without a seam.
    LoadPicture(frames[3].m_dib, 16, 16, [](int x, int y) {
        return ((x / 8 + y / 8) % 2) ? RGB(70, 90, 140) : RGB(90, 110, 160);
    });
    frames[12].m_nScheme = 2;
    frames[13].m_strTextLeft = "Left";
    frames[13].m_strTextCenter = "Centre";
    frames[13].m_strTextRight = "Right";
    frames[4].m_bCornerColor = true;
    const auto badge = [](int x, int y) {
        const int dx = x - 15, dy = y - 10;
        // A disc of radius 9 around (15, 10). Pixel (0, 0) gives 225 + 100 = 325, more than 81,
        // and is magenta; style 11 needs magenta at the top left to treat that colour as
        // transparent.
        return dx * dx + dy * dy <= 81 ? RGB(250, 210, 40) : kMagenta;
    };
    LoadPicture(frames[11].m_dib, 30, 20, badge);
    FrameFields overlay;
    overlay.m_nStyle = 11;
    overlay.m_nHostId = 10;
    LoadPicture(overlay.m_dib, 30, 20, badge);
    // Style 15 paints nothing unless the split column lies inside the picture, so 400 has to stay
    // below the width of resource 139.
    frames[15].m_nSplitColumn = 400;
    ASSERT_TRUE(LoadResourcePicture(frames[15].m_dib, 139));

    const int columns[] = {10, 205, 400, 595};
    const int order[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14};
    for (int i = 0; i < 12; ++i) {
        // Four frames to a row, each 80 high with 24 rows left for label and gap. For i = 5 this
        // gives x = 205 and y = 24 + 104 = 128.
        const int x = columns[i % 4], y = 24 + 104 * (i / 4);
        gallery.Frame(frames[order[i]], {x, y, x + 185, y + 80}, "Caption");
    }
    const int row4 = 24 + 104 * 3;
    // The host has to be painted before the overlay, which composes its background from the
    // gradient the host caches while painting.
    gallery.Frame(frames[10], {10, row4, 195, row4 + 80}, "");
    gallery.Label(60, row4 - 14, "with style 11 over it");
    // The offset is the overlay's position inside the host, 40 - 10 = 30 and 20, and must follow
    // if either rectangle moves. No style label is drawn, as it would land on the host.
    gallery.Frame(overlay, {40, row4 + 20, 70, row4 + 40}, "", {&frames[10], POINT{30, 20}}, false);
    gallery.Frame(frames[11], {205, row4, 265, row4 + 40}, "");
    gallery.Frame(frames[15], {280, row4, 790, row4 + 73}, "");

    const int row5 = row4 + 104;
    HFONT buttonFont = CreateFontA(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FF_SWISS, "Arial CE");
    const struct {
        int look;
        const char* name;
    } looks[] = {{kButtonNormal, "normal"},
                 {kButtonFocused, "focused"},
                 {kButtonPressed, "pressed"},
                 {kButtonDisabled, "disabled"}};
    for (int i = 0; i < 4; ++i) {
        const RECT r{10 + 130 * i, row5, 127 + 130 * i, row5 + 24};
        gallery.Label(r.left, r.top - 14, looks[i].name);
        // Buttons take their rectangle in canvas coordinates, so they need no AsControl.
        PaintColorButton(canvas.dc, r, "Przerwij", looks[i].look, buttonFont);
    }
    DeleteObject(buttonFont);
    for (int i = 0; i < 3; ++i) {
        const int percent[] = {0, 37, 100};
        // Bars are 11 rows high and 22 apart, to the right of the last button, which ends at
        // column 517.
        const RECT r{540, row5 - 10 + 22 * i, 790, row5 + 1 + 22 * i};
        AsControl(canvas.dc, r, [&](int w, int h) {
            const RECT client{0, 0, w, h};
            PaintProgressBar(canvas.dc, client,
                             ProgressFillRect(client, 0, 100, percent[i], false));
        });
    }

    tlg::test::RgbImage image{canvas.width(), canvas.height(), {}};
    // COLORREF keeps red in the lowest byte, while the image is filled with red in the highest:
    // RGB(203, 208, 222) becomes 0xCBD0DE.
    for (const COLORREF c : canvas.Pixels({0, 0, canvas.width(), canvas.height()}))
        image.pixels.push_back(std::uint32_t(GetRValue(c)) << 16 |
                               std::uint32_t(GetGValue(c)) << 8 | GetBValue(c));
    EXPECT_TRUE(tlg::test::WritePng(TLG_GALLERY_PNG, image));
    // The first label starts at (10, 10), so the corner must still have the dialog colour.
    EXPECT_EQ(canvas.At(0, 0), kDialog);
    // The overlay's magenta shows the host's gradient under it.
    EXPECT_EQ(canvas.At(40, row4 + 20), canvas.At(39, row4 + 20));
}

} // namespace
