// The window system's costs for the main update window: one timer tick that repaints the
// whole 640x234 dialog, and the idle load of an open dialog with a 100 ms timer. Yardsticks
// measured in the same run: filling the same area once through a window device context, and
// a bare 100 ms thread timer with no window.
#include "target_line.h"
#include "user/display/display.h"
#include "user/display/headless_display.h"
#include "win32/dialog.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

namespace {

// The shape of the main update window: 427 x 144 dialog units are 640 x 234 pixels.
const DLGITEMTEMPLATEDATA kItems[] = {
    {"STATIC", 1020, "", SS_BITMAP | WS_VISIBLE, 0, 3, 3, 471, 45, 0},
    {"BUTTON", 1000, "Aktualizacja", BS_GROUPBOX | WS_VISIBLE, 0, 3, 51, 421, 90, 0},
    {"STATIC", 1002, "Aktualizacja...", SS_LEFT | WS_VISIBLE, 0, 12, 72, 284, 9, 0},
    {"msctls_progress32", 1001, "", WS_VISIBLE, 0, 11, 83, 403, 7, 0},
    {"STATIC", 1006, "Aktualizacja...", SS_LEFT | WS_VISIBLE, 0, 13, 95, 284, 9, 0},
    {"msctls_progress32", 1003, "", WS_VISIBLE, 0, 11, 105, 403, 7, 0},
    {"STATIC", -1, "", SS_BITMAP | WS_VISIBLE, 0, 11, 123, 98, 12, 0},
    {"BUTTON", 1004, "Przerwij", BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, 337, 120, 78, 15, 0},
};
// WS_VISIBLE shows the dialog as it is created, without a ShowWindow call. The item count comes
// from the array, so adding a control needs no second edit.
const DLGTEMPLATEDATA kDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                 0,
                                 0,
                                 0,
                                 427,
                                 144,
                                 "TovoLiteGuard",
                                 "MS Shell Dlg",
                                 8,
                                 kItems,
                                 std::size(kItems)};

// main creates the three brushes before any dialog exists. dialog_proc lends them out on each
// paint, so they must outlive every window.
HBRUSH g_dialog_brush;
HBRUSH g_static_brush;
HBRUSH g_button_brush;
int g_tick = 0;
// Set only while FullRepaintTick runs; in idle_load a tick repaints no more than the changed
// controls ask for.
bool g_full_repaint = false;

// What the main window does on a tick: a new status text and both bars moved.
void tick(HWND hwnd) {
    // At tick 301 the text names file 1, the first bar stands at 301 % 101 = 99 and the second,
    // which moves every third tick, at 100. The modulus 101 lets a bar reach both ends of its 0 to
    // 100 range.
    ++g_tick;
    char status[64];
    std::snprintf(status, sizeof(status), "Pobieranie pliku %d z 300", g_tick % 300);
    SetDlgItemTextA(hwnd, 1002, status);
    SendDlgItemMessageA(hwnd, 1001, PBM_SETPOS, static_cast<WPARAM>(g_tick % 101), 0);
    SendDlgItemMessageA(hwnd, 1003, PBM_SETPOS, static_cast<WPARAM>((g_tick / 3) % 101), 0);
    // This only marks the whole client area, background included, as needing paint; the drawing
    // happens when messages are next pumped.
    if (g_full_repaint) InvalidateRect(hwnd, nullptr, TRUE);
}

// TRUE means handled and FALSE leaves the message to the default dialog handling. The WM_CTLCOLOR
// messages are the exception: their return value is the brush itself.
INT_PTR CALLBACK dialog_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessageA(hwnd, 1001, PBM_SETRANGE32, 0, 100);
        SendDlgItemMessageA(hwnd, 1003, PBM_SETRANGE32, 0, 100);
        return TRUE;
    case WM_TIMER:
        tick(hwnd);
        return TRUE;
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(g_dialog_brush);
    case WM_CTLCOLORSTATIC:
        // Without this the label text would be drawn on a box of the context's background colour
        // instead of on the brush.
        SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
        return reinterpret_cast<INT_PTR>(g_static_brush);
    case WM_DRAWITEM: {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
        FillRect(dis->hDC, &dis->rcItem, g_button_brush);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Returns once the queue is empty and never waits. WM_PAINT is delivered only after other posted
// messages, so pending repaints are done by then.
void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Counts processor time of all threads in the process; time spent waiting adds nothing.
double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The first pump keeps creation and the first paint out of the timing. The one inside the loop
// must stay there, since tick alone only queues the repaint. Ticks are called directly, so no
// timer interval is measured.
void FullRepaintTick(benchmark::State& state) {
    HWND hwnd = CreateDialogIndirectParamA(nullptr, &kDialog, nullptr, dialog_proc, 0);
    pump();
    g_full_repaint = true;
    for (auto _ : state) {
        tick(hwnd);
        pump();
    }
    g_full_repaint = false;
    DestroyWindow(hwnd);
    pump();
}

// kDialog has no WS_CLIPCHILDREN, so the fill also covers the area under the controls. Getting and
// releasing the context is timed with it.
void FillDialogArea(benchmark::State& state) {
    HWND hwnd = CreateDialogIndirectParamA(nullptr, &kDialog, nullptr, dialog_proc, 0);
    pump();
    RECT all;
    GetClientRect(hwnd, &all);
    for (auto _ : state) {
        HDC hdc = GetDC(hwnd);
        FillRect(hdc, &all, g_dialog_brush);
        ReleaseDC(hwnd, hdc);
    }
    DestroyWindow(hwnd);
    pump();
}

// Prints as usual and also keeps CPU seconds per iteration under the benchmark's name: 0.5 s over
// 1,000 iterations is stored as 0.0005. Aggregate and failed runs are left out, and a repeated run
// replaces the earlier value.
class CpuReporter : public benchmark::ConsoleReporter {
public:
    // No colours: their escape codes would start the lines that follow.
    CpuReporter() : benchmark::ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                cpu[run.run_name.function_name] =
                    run.cpu_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu;
};

// CPU share of the process while its thread waits in GetMessageA for `seconds`.
double idle_load(double seconds, bool with_dialog) {
    HWND hwnd = nullptr;
    UINT_PTR timer = 0;
    if (with_dialog) {
        hwnd = CreateDialogIndirectParamA(nullptr, &kDialog, nullptr, dialog_proc, 0);
        // This timer belongs to the window and ends with it, so the variable timer stays 0 and
        // KillTimer is skipped below.
        SetTimer(hwnd, 0, 100, nullptr);
    } else {
        // With no window the passed id is ignored, so the returned one must be kept for KillTimer.
        timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) { ++g_tick; });
    }
    pump();
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_seconds();
    MSG msg;
    // The clock is checked only between messages. GetMessageA blocks until the timer wakes it, so
    // the loop can overrun by about one 100 ms period; the wall time is therefore measured again
    // below.
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
               seconds &&
           GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Both readings are taken before the teardown, which would otherwise count as idle load.
    const double cpu = cpu_seconds() - cpu_start;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (hwnd) DestroyWindow(hwnd);
    if (timer) KillTimer(nullptr, timer);
    pump();
    return 100.0 * cpu / wall;
}

} // namespace

int main(int argc, char** argv) {
    // The display has to be in place before the first window is created.
    plat::user::set_display(std::make_unique<plat::user::HeadlessDisplay>());
    g_dialog_brush = CreateSolidBrush(RGB(203, 208, 222));
    g_static_brush = CreateSolidBrush(RGB(245, 245, 245));
    g_button_brush = CreateSolidBrush(RGB(60, 60, 60));

    benchmark::RegisterBenchmark("dialog_tick_full_repaint", FullRepaintTick);
    benchmark::RegisterBenchmark("fill_dialog_area", FillDialogArea);
    benchmark::Initialize(&argc, argv);
    CpuReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // A benchmark that did not run, for example because a filter left it out, reads as 0 from the
    // map and so misses the target below.
    const double tick_ms = reporter.cpu["dialog_tick_full_repaint"] * 1e3;
    const double fill_ms = reporter.cpu["fill_dialog_area"] * 1e3;
    std::printf("yardstick fill_dialog_area: %.3f ms CPU (the tick costs %.1f fills)\n", fill_ms,
                fill_ms > 0 ? tick_ms / fill_ms : 0.0);
    PrintTarget("dialog_tick_full_repaint_640x234", Formatted("%.3f ms CPU", tick_ms), "< 1 ms",
                tick_ms > 0 && tick_ms < 1.0);

    // About 20 bare ticks against 30 with the dialog; each result is a share of its own wall time,
    // so the lengths need not match.
    const double bare = idle_load(2.0, false);
    const double open = idle_load(3.0, true);
    std::printf("yardstick idle_bare_100ms_timer: %.3f%% CPU\n", bare);
    PrintTarget("idle_dialog_100ms_timer", Formatted("%.3f%% CPU", open), "< 1%", open < 1.0);
    return 0;
}
