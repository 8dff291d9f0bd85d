// DrawTextA of one 40-character line in the dialog font, against copying the bytes that the
// line covers with memcpy: the cost of laying out and blending text compared with moving
// its pixels once. The goal, at most 100 such copies, keeps a status line far below a
// millisecond; most of the cost is blending the grey edges of about 1,300 glyph pixels.
#include "target_reporter.h"
#include "win32/gdi.h"
#include "win32/gdi_text.h"

#include <cstring>
#include <vector>

namespace {

const char kLine[] = "Pobieranie pliku tlgrep.ini z serwera...";
static_assert(sizeof(kLine) - 1 == 40);

struct Target {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 400, 40);
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                             "MS Sans Serif");
    Target() {
        SelectObject(dc, bitmap);
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
    }
    ~Target() {
        DeleteDC(dc);
        DeleteObject(bitmap);
        DeleteObject(font);
    }
};

void DrawText40(benchmark::State& state) {
    Target target;
    RECT rect{4, 4, 396, 36};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            DrawTextA(target.dc, kLine, 40, &rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE));
}

// The same number of bytes as the text's cell: its extent by the font's height, 32 bits a
// pixel.
void Memcpy40(benchmark::State& state) {
    Target target;
    SIZE size{};
    GetTextExtentPoint32A(target.dc, kLine, 40, &size);
    const std::size_t bytes = std::size_t(size.cx) * std::size_t(size.cy) * 4;
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("drawtext/40chars", DrawText40);
    benchmark::RegisterBenchmark("memcpy/40chars", Memcpy40);
    TargetReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    reporter.PrintSpeedup("drawtext_40chars", "drawtext/40chars", "memcpy/40chars", 0.01);
    return 0;
}
