#include "skin/progress_painter.h"

#include "skin/borrowed_dc.h"
#include "skin/color_scheme.h"
#include "skin/dib24.h"

#include <algorithm>

COLORREF BlendColors(COLORREF from, COLORREF to, double t, double threshold) {
    const double f = t < threshold ? 0.0 : (t - threshold) / (1.0 - threshold);
    const auto mix = [f](BYTE a, BYTE b) { return BYTE(int((1.0 - f) * a + f * b)); };
    return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
               mix(GetBValue(from), GetBValue(to)));
}

RECT ProgressFillRect(const RECT& client, int lower, int upper, int position, bool vertical) {
    RECT filled = client;
    if (upper == lower) {
        // No range to show a position in: nothing is filled.
        if (vertical)
            filled.top = filled.bottom;
        else
            filled.right = filled.left;
        return filled;
    }
    // (position - lower) x size / (upper - lower), in that order and in floating point, then
    // truncated: dividing first loses a column to rounding. The differences are taken in
    // floating point too, where they cannot overflow.
    const auto filled_size = [&](LONG size) {
        const double exact =
            (double(position) - double(lower)) * double(size) / (double(upper) - double(lower));
        return LONG(std::clamp(exact, 0.0, std::max(double(size), 0.0)));
    };
    if (vertical)
        filled.top = client.bottom - filled_size(client.bottom - client.top);
    else
        filled.right = client.left + filled_size(client.right - client.left);
    return filled;
}

void PaintBar(HDC dc, const RECT& filled) {
    CBorrowedDC target(dc);
    const COLORREF from = g_pColorScheme->GetColor(kColorBarGradientStart);
    const COLORREF to = g_pColorScheme->GetColor(kColorBarGradientEnd);
    const int w = filled.right - filled.left, h = filled.bottom - filled.top;
    CDib24 dib;
    // Without the buffer (or with an empty part) the filled part keeps the background and
    // only the frame shows.
    if (dib.Create(w, h)) {
        const double kx = 0.3 / w, ky = 0.7 / h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                dib.SetPixel(x, y, BlendColors(from, to, kx * x + ky * y, 0.25));
        dib.Draw(&target, filled.left, filled.top);
    }
    target.Draw3dRect(&filled, g_pColorScheme->GetColor(kColorBarFrameLight),
                      g_pColorScheme->GetColor(kColorBarFrameDark));
}

void PaintProgressBar(HDC dc, const RECT& client, const RECT& filled) {
    HBRUSH background = CreateSolidBrush(g_pColorScheme->GetColor(kColorBarBackground));
    FillRect(dc, &client, background);
    DeleteObject(background);
    // The frame of an empty part lies partly left of (or below) it; keep it on the bar.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    PaintBar(dc, filled);
    RestoreDC(dc, saved);
}
