// The raster hot paths on a 640 × 234 block (the size of a dialog's face), each against
// memcpy of the same destination bytes: SetDIBitsToDevice of a 24-bit top-down buffer (the
// way CDib24 pictures reach the screen), BitBlt and TransparentBlt between memory device
// contexts.
#include "target_reporter.h"
#include "win32/gdi.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 234;
constexpr std::size_t kBytes = std::size_t(kWidth) * kHeight * 4;

struct Surface {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
    HGDIOBJ old = SelectObject(dc, bitmap);
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// A picture with every fourth pixel magenta, so the transparent copy has work to skip.
void paint_source(HDC dc) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            SetPixel(dc, x, y, (x + y) % 4 == 0 ? RGB(255, 0, 255) : RGB(x % 256, y % 256, 90));
}

void SetDIBits24(benchmark::State& state) {
    Surface target;
    const int stride = ((kWidth * 24 + 31) / 32) * 4;
    std::vector<BYTE> bits(std::size_t(stride) * kHeight, 0x5A);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(SetDIBitsToDevice(target.dc, 0, 0, kWidth, kHeight, 0, 0, 0,
                                                   kHeight, bits.data(), &info, DIB_RGB_COLORS));
}

void BitBltCopy(benchmark::State& state) {
    Surface source, target;
    paint_source(source.dc);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            BitBlt(target.dc, 0, 0, kWidth, kHeight, source.dc, 0, 0, SRCCOPY));
}

void TransparentCopy(benchmark::State& state) {
    Surface source, target;
    paint_source(source.dc);
    for (auto _ : state)
        benchmark::DoNotOptimize(TransparentBlt(target.dc, 0, 0, kWidth, kHeight, source.dc, 0, 0,
                                                kWidth, kHeight, RGB(255, 0, 255)));
}

void Memcpy(benchmark::State& state) {
    std::vector<char> from(kBytes, 1), to(kBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char** argv) {
    // Each side's fastest of five: a single run on a busy machine says more about the others.
    benchmark::RegisterBenchmark("setdibits/640x234x24", SetDIBits24)->Repetitions(5);
    benchmark::RegisterBenchmark("bitblt/640x234", BitBltCopy)->Repetitions(5);
    benchmark::RegisterBenchmark("transparentblt/640x234", TransparentCopy)->Repetitions(5);
    benchmark::RegisterBenchmark("memcpy/640x234x4", Memcpy)->Repetitions(5);
    TargetReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    reporter.PrintSpeedup("gdi_setdibits_640x234", "setdibits/640x234x24", "memcpy/640x234x4", 0.5);
    reporter.PrintSpeedup("gdi_bitblt_640x234", "bitblt/640x234", "memcpy/640x234x4", 0.7);
    reporter.PrintSpeedup("gdi_transparentblt_640x234", "transparentblt/640x234",
                          "memcpy/640x234x4", 0.3);
    return 0;
}
