#include "frames/etched_styles.h"

#include "frames/frame_surface.h"
#include "frames/frame_text.h"
#include "frames/paint_helpers.h"
#include "win32/gdi_text.h"

#include <initializer_list>
#include <iterator>

namespace {

constexpr COLORREF kBorderDark = RGB(116, 116, 116);
constexpr COLORREF kBorderLight = RGB(253, 253, 253);
constexpr COLORREF kCornerGrey = RGB(181, 181, 181);

// Band colours run from the top row down. SchemeOf takes the length with std::size, so a table may
// grow or shrink without a change to DrawTitleBand.
constexpr COLORREF kBandGrey[] = {
    ColorFromHex(0x9EA5AA), ColorFromHex(0x8F969D), ColorFromHex(0x888F97), ColorFromHex(0x818890),
    ColorFromHex(0x787F87), ColorFromHex(0x6D747C), ColorFromHex(0x646B73), ColorFromHex(0x596068),
    ColorFromHex(0x4F535F), ColorFromHex(0x10171F), ColorFromHex(0x10171F), ColorFromHex(0x10171F),
    ColorFromHex(0x10171F), ColorFromHex(0x10171F), ColorFromHex(0x10171F), ColorFromHex(0x1F252D),
    ColorFromHex(0x3B424A), ColorFromHex(0x6D737B), ColorFromHex(0x858B92),
};
constexpr COLORREF kBandBlue[] = {
    ColorFromHex(0xA4BEDA), ColorFromHex(0x89AED4), ColorFromHex(0x7BA7D3), ColorFromHex(0x72A2D3),
    ColorFromHex(0x699CD2), ColorFromHex(0x6298D0), ColorFromHex(0x5C91D0), ColorFromHex(0x558CCE),
    ColorFromHex(0x4E86CD), ColorFromHex(0x386DCB), ColorFromHex(0x2357C8), ColorFromHex(0x1F53C5),
    ColorFromHex(0x1D4FC2), ColorFromHex(0x1B4BBF), ColorFromHex(0x1B48C0), ColorFromHex(0x214BC3),
    ColorFromHex(0x2B54C6), ColorFromHex(0x4069D1), ColorFromHex(0x577FDC),
};
constexpr COLORREF kBandRed[] = {
    ColorFromHex(0xFFC4BC), ColorFromHex(0xFFA59A), ColorFromHex(0xFF998E), ColorFromHex(0xFF9387),
    ColorFromHex(0xFF8C7F), ColorFromHex(0xFF8577), ColorFromHex(0xFF7C6D), ColorFromHex(0xFF7464),
    ColorFromHex(0xFF705E), ColorFromHex(0xFF6855), ColorFromHex(0xFF6553), ColorFromHex(0xFF3A28),
    ColorFromHex(0xFF1A08), ColorFromHex(0xFF1300), ColorFromHex(0xFF1300), ColorFromHex(0xFF1300),
    ColorFromHex(0xFF1300), ColorFromHex(0xF91300), ColorFromHex(0xEA1200), ColorFromHex(0xDB1000),
    ColorFromHex(0xC31000), ColorFromHex(0xB40E00),
};
// PaintStyle13 has this table's length built in: its 2300 is these 23 entries times 100, so the
// two must change together.
constexpr COLORREF kPanelGradient[] = {
    ColorFromHex(0xB6BDC5), ColorFromHex(0xB2BBC3), ColorFromHex(0xB0B7C1), ColorFromHex(0xABB1BC),
    ColorFromHex(0xA5AEB7), ColorFromHex(0x9EA7B1), ColorFromHex(0x98A2AD), ColorFromHex(0x939BA8),
    ColorFromHex(0x8B94A1), ColorFromHex(0x858E9C), ColorFromHex(0x828B9A), ColorFromHex(0x646D7D),
    ColorFromHex(0x51596C), ColorFromHex(0x535C6D), ColorFromHex(0x535C6D), ColorFromHex(0x535C6D),
    ColorFromHex(0x535C6D), ColorFromHex(0x535C6D), ColorFromHex(0x555E6F), ColorFromHex(0x5D6676),
    ColorFromHex(0x67707F), ColorFromHex(0x757E8C), ColorFromHex(0xA3A9B0),
};

// Points at one of the constant band tables and owns nothing; outline is the colour drawn around
// caption letters on that band.
struct BandScheme {
    const COLORREF* band;
    int count;
    COLORREF outline;
};

BandScheme SchemeOf(int scheme) {
    switch (scheme) {
    case kFrameSchemeGrey:
        return {kBandGrey, int(std::size(kBandGrey)), RGB(60, 60, 60)};
    case kFrameSchemeBlue:
        return {kBandBlue, int(std::size(kBandBlue)), RGB(27, 72, 192)};
    default:
        return {kBandRed, int(std::size(kBandRed)), RGB(226, 51, 35)};
    }
}

// Rows 2 to 23 across the interior columns, stepping through the band table.
void DrawTitleBand(HDC dc, int width, const BandScheme& scheme) {
    // The step is in hundredths of a table entry per row. With 19 colours it is 1900 / 24 = 79, so
    // row 23 reads entry 21 * 79 / 100 = 16. Dividing by 24 for 22 rows keeps the index below
    // count.
    const int step = scheme.count * 100 / 24;
    for (int y = 2; y <= 23; ++y)
        FillArea(dc, {2, y, width - 2, y + 1}, scheme.band[(y - 2) * step / 100]);
}

// The two-pixel border; the outermost corner pixels are left alone.
void DrawEtchedBorder(HDC dc, int width, int height, bool separator) {
    // Rows skip two columns at each end and the columns below skip two rows, which leaves a 2 by 2
    // block in each corner for the grey pixels.
    const auto row = [&](int y, COLORREF c) { FillArea(dc, {2, y, width - 2, y + 1}, c); };
    row(0, kBorderDark);
    row(1, kBorderLight);
    // The separator lies just under the title band, which ends at row 23; row 24 keeps the panel's
    // fill.
    if (separator) {
        row(25, kBorderDark);
        row(26, kBorderLight);
    }
    row(height - 2, kBorderLight);
    row(height - 1, kBorderDark);
    const auto column = [&](int x, COLORREF c) { FillArea(dc, {x, 2, x + 1, height - 2}, c); };
    column(0, kBorderDark);
    column(1, kBorderLight);
    column(width - 1, kBorderDark);
    column(width - 2, kBorderLight);
    const int w = width, h = height;
    // Three pixels of each corner block; the fourth, the outermost, is what DrawCornerColor may
    // set.
    const POINT grey[] = {{0, 1},     {1, 0},         {1, 1},         {0, h - 2},
                          {1, h - 2}, {1, h - 1},     {w - 2, 0},     {w - 2, 1},
                          {w - 1, 1}, {w - 2, h - 2}, {w - 1, h - 2}, {w - 2, h - 1}};
    for (const POINT& p : grey)
        SetPixel(dc, p.x, p.y, kCornerGrey);
}

void DrawCornerColor(HDC dc, int width, int height, const FrameFields& frame) {
    if (!frame.m_bCornerColor) return;
    for (const POINT& p :
         {POINT{0, 0}, POINT{0, height - 1}, POINT{width - 1, 0}, POINT{width - 1, height - 1}})
        SetPixel(dc, p.x, p.y, frame.m_clrCorner);
}

// What sets styles 1 and 12 apart. captionTop is the first row of the caption's rectangle, and
// cornerOption tells whether the frame's m_bCornerColor is heeded at all.
struct EtchedPanel {
    COLORREF fill;
    bool alwaysBand; // style 1 draws band and separator without a caption too
    int captionTop;
    bool cornerOption;
};

void PaintEtchedPanel(const FramePaint& paint, const FrameFields& frame, const EtchedPanel& look) {
    FrameSurface surface(paint.dc, paint.width, paint.height);
    const HDC dc = surface.dc();
    const int w = paint.width, h = paint.height;
    // Must come before the drawing: the border skips the outermost corner pixels, yet CopyTo sends
    // the whole surface back, so they need the target's own content.
    surface.CaptureFrom(paint.dc);
    // The caption must not be null, since its first character is read; an empty one means no
    // caption.
    const bool hasCaption = paint.caption[0] != '\0';
    const BandScheme scheme = SchemeOf(frame.m_nScheme);
    FillArea(dc, {2, 2, w - 2, h - 2}, look.fill);
    // Band and separator go together. Style 12 without a caption shows neither, just the fill
    // inside its border.
    const bool band = look.alwaysBand || hasCaption;
    if (band) DrawTitleBand(dc, w, scheme);
    DrawEtchedBorder(dc, w, h, band);
    if (look.cornerOption) DrawCornerColor(dc, w, h, frame);
    if (hasCaption) {
        surface.UseFont(frame.m_font);
        // Without DT_SINGLELINE the vertical centring does nothing: the text starts at the
        // rectangle's top left and is clipped to it.
        DrawOutlinedText(dc, paint.caption, {12, look.captionTop, w, 22}, DT_VCENTER,
                         scheme.outline);
    }
    surface.CopyTo(paint.dc);
}

} // namespace

void PaintStyle1(const FramePaint& paint, const FrameFields& frame) {
    PaintEtchedPanel(paint, frame, {frame.m_clrFill, true, 3, false});
}

void PaintStyle12(const FramePaint& paint, const FrameFields& frame) {
    PaintEtchedPanel(paint, frame, {frame.m_clrFillLight, false, 4, true});
}

// Takes its texts from the frame, not from paint.caption, and m_nScheme affects just their
// outline: the gradient is the same for every scheme.
void PaintStyle13(const FramePaint& paint, const FrameFields& frame) {
    FrameSurface surface(paint.dc, paint.width, paint.height);
    const HDC dc = surface.dc();
    const int w = paint.width, h = paint.height;
    surface.CaptureFrom(paint.dc);
    FillArea(dc, {2, 2, w - 2, h - 2}, frame.m_clrFillLight);
    // Spreads the 23 colours over the height in hundredths of an entry. At h = 50 the step is 46,
    // and the last row, 47, reads entry 45 * 46 / 100 = 20.
    const int step = 2300 / h;
    if (h - 2 > 2) {
        for (int y = 2; y <= h - 3; ++y)
            FillArea(dc, {2, y, w - 2, y + 1}, kPanelGradient[(y - 2) * step / 100]);
    }
    DrawEtchedBorder(dc, w, h, false);
    DrawCornerColor(dc, w, h, frame);
    // The left text decides for all three: when it is empty, the centre and right texts are not
    // drawn either. They share one rectangle, so long texts can overlap, with the later one on
    // top.
    if (!frame.m_strTextLeft.empty()) {
        surface.UseFont(frame.m_font);
        const COLORREF outline = SchemeOf(frame.m_nScheme).outline;
        const RECT rect{6, 1, w - 6, h};
        DrawOutlinedText(dc, frame.m_strTextCenter.c_str(), rect,
                         DT_CENTER | DT_VCENTER | DT_SINGLELINE, outline);
        DrawOutlinedText(dc, frame.m_strTextLeft.c_str(), rect,
                         DT_LEFT | DT_VCENTER | DT_SINGLELINE, outline);
        DrawOutlinedText(dc, frame.m_strTextRight.c_str(), rect,
                         DT_RIGHT | DT_VCENTER | DT_SINGLELINE, outline);
    }
    surface.CopyTo(paint.dc);
}

// Nothing is filled here, so the captured content is the background behind the text. The outline
// comes from m_clrOutline instead of a band scheme.
void PaintStyle14(const FramePaint& paint, const FrameFields& frame) {
    FrameSurface surface(paint.dc, paint.width, paint.height);
    surface.CaptureFrom(paint.dc);
    surface.UseFont(frame.m_font);
    DrawOutlinedText(surface.dc(), paint.caption, {6, 1, paint.width - 6, paint.height},
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE, frame.m_clrOutline);
    surface.CopyTo(paint.dc);
}
