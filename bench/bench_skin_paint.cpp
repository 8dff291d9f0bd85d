// A full paint of the main update window's skin (640 x 234 client: banner frame, group-box
// frame, two bars and the Stop button over the dialog background) against the cheapest
// possible full repaint, one SetDIBitsToDevice of the same area, measured in the same run.
#include "frames/frame_painter.h"
#include "skin/borrowed_dc.h"
#include "skin/button_painter.h"
#include "skin/progress_painter.h"
#include "target_reporter.h"
#include "win32/resource.h"

#include <cstdio>
#include <vector>

namespace {

// Draws the window into a memory bitmap, so neither benchmark needs a window on screen.
// MainWindowScene makes the device context, brush, fonts and frame settings once, and Paint
// redraws everything from them on each pass. Both benchmarks build their scene before the timed
// loop, which leaves only drawing in the measured time. main reads the two times back by benchmark
// name and judges the paint against a fixed limit; the ratio to the plain copy is only printed.
constexpr int kWidth = 640, kHeight = 234;

// Control rectangles of dialog template 102 in pixels (dialog units times 6/4 and 13/8).
constexpr RECT kBanner{5, 5, 635, 78};
// Position and size are rounded separately, then added: 421 units are 631.5, so 632 pixels, and
// from left edge 5 the right edge is 637.
constexpr RECT kGroup{5, 83, 637, 229};
constexpr RECT kFileBar{17, 135, 622, 146};
constexpr RECT kOverallBar{17, 171, 622, 182};
constexpr RECT kStop{506, 195, 623, 219};

class MainWindowScene {
public:
    MainWindowScene() {
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(m_dc, kWidth, kHeight);
        m_old = SelectObject(m_dc, m_bitmap);
        m_background = CreateSolidBrush(RGB(203, 208, 222));
        m_buttonFont = CreateFontA(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FF_SWISS, "Arial CE");
        for (FrameFields* frame : {&m_group, &m_banner})
            frame->m_font.CreateFont(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET,
                                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                     DEFAULT_PITCH | FF_SWISS, "Trebuchet");
        m_group.m_nStyle = 12;
        m_group.m_nScheme = 2;
        m_banner.m_nStyle = 15;
        m_banner.m_nSplitColumn = 400;
        LoadBanner();
    }
    ~MainWindowScene() {
        DeleteObject(m_buttonFont);
        DeleteObject(m_background);
        // A bitmap cannot be deleted while it is selected into a device context, so the original
        // one goes back first.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }

    HDC dc() const { return m_dc; }

    void Paint() {
        const RECT client{0, 0, kWidth, kHeight};
        // This covers what the previous pass drew, so each pass starts from the same pixels. The
        // bars and the button follow the group frame because they lie inside its rectangle.
        FillRect(m_dc, &client, m_background);
        AsControl(kBanner, [&](int w, int h) { PaintFrameStyle({m_dc, w, h, ""}, m_banner, {}); });
        AsControl(kGroup, [&](int w, int h) {
            PaintFrameStyle({m_dc, w, h, "Aktualizacja"}, m_group, {});
        });
        PaintBar(kFileBar, 37);
        PaintBar(kOverallBar, 100);
        PaintColorButton(m_dc, kStop, "Przerwij", kButtonNormal, m_buttonFont);
    }

private:
    template <class Paint> void AsControl(const RECT& rect, Paint&& paint) {
        const int saved = SaveDC(m_dc);
        // The clip rectangle is in logical coordinates, so the origin moves first: for kGroup, 0,0
        // to 632,146 then lands on 5,83 to 637,229. RestoreDC undoes both for the next control.
        SetViewportOrgEx(m_dc, rect.left, rect.top, nullptr);
        IntersectClipRect(m_dc, 0, 0, rect.right - rect.left, rect.bottom - rect.top);
        paint(rect.right - rect.left, rect.bottom - rect.top);
        RestoreDC(m_dc, saved);
    }

    // As the bar paints: composed on its own off-screen bitmap, then copied in one transfer.
    void PaintBar(const RECT& rect, int percent) {
        const int w = rect.right - rect.left, h = rect.bottom - rect.top;
        // The context and bitmap are made and freed on every call, so their cost is part of the
        // measured paint.
        HDC memory = CreateCompatibleDC(m_dc);
        HBITMAP bitmap = CreateCompatibleBitmap(m_dc, w, h);
        HGDIOBJ old = SelectObject(memory, bitmap);
        const RECT client{0, 0, w, h};
        PaintProgressBar(memory, client, ProgressFillRect(client, 0, 100, percent, false));
        BitBlt(m_dc, rect.left, rect.top, w, h, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }

    // The program's banner, bitmap resource 139 (706 x 73, 24 bits a pixel).
    void LoadBanner() {
        HBITMAP loaded = reinterpret_cast<HBITMAP>(
            LoadImageA(nullptr, MAKEINTRESOURCEA(139), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        CBitmap banner;
        // The local CBitmap owns the handle from here and deletes it on return, so no DeleteObject
        // follows.
        banner.Attach(loaded);
        CBorrowedDC cdc(m_dc);
        m_banner.m_dib.CreateFromBitmap(&cdc, &banner);
    }

    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    HBRUSH m_background;
    HFONT m_buttonFont;
    FrameFields m_group;
    FrameFields m_banner;
};

void BM_FullPaint(benchmark::State& state) {
    MainWindowScene scene;
    for (auto _ : state)
        scene.Paint();
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMillisecond);

void BM_OneSetDIBitsToDevice(benchmark::State& state) {
    MainWindowScene scene;
    // The value is the scene's background, RGB(203, 208, 222), as a 32-bit pixel: CB, D0, DE.
    std::vector<DWORD> pixels(std::size_t(kWidth) * kHeight, 0x00CBD0DE);
    BITMAPINFO info{};
    // The negative height declares the rows as top-down.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    for (auto _ : state)
        SetDIBitsToDevice(scene.dc(), 0, 0, kWidth, kHeight, 0, 0, 0, kHeight, pixels.data(), &info,
                          DIB_RGB_COLORS);
}
BENCHMARK(BM_OneSetDIBitsToDevice)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    TargetReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    const double paint = reporter.Seconds("BM_FullPaint") * 1e3;
    const double blit = reporter.Seconds("BM_OneSetDIBitsToDevice") * 1e3;
    std::printf("full paint %.3f ms = %.1f x one SetDIBitsToDevice of the area (%.3f ms)\n", paint,
                blit > 0 ? paint / blit : 0.0, blit);
    // A time of zero counts as a miss, not as a very fast paint. The exit code is 0 either way.
    PrintTarget("skin_full_paint", Formatted("%.3f ms", paint), "< 2 ms", paint > 0 && paint < 2.0);
    return 0;
}
