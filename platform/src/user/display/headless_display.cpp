/*
 * Condenses a window tree into one line of status text with progress bars. Each present gathers
 * the text set last and the percentages of the visible progress controls, then hands them to the
 * echo if one is set, or else draws them on standard error when that is a terminal. The last line
 * and its window are remembered, so that an unchanged line is not printed again. g_echo_mutex
 * guards this state and stays locked while the echo runs, so an echo must not call
 * set_status_echo.
 */
#include "user/display/headless_display.h"

#include "text/cp1250.h"
#include "user/controls/progress_state.h"
#include "user/window_class.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <strings.h>
#include <unistd.h>

namespace plat::user {

namespace {

std::mutex g_echo_mutex;
StatusEcho g_echo;
HWND g_last_echoed = nullptr;
std::string g_last_line;

// Only the bar is clamped, not the number: 37 gives 37 * 20 / 100 = 7 marks and 13 dashes, while
// 120 fills the bar and still reads 120%.
std::string bar(int percent) {
    constexpr int kWidth = 20;
    const int filled = std::clamp(percent, 0, 100) * kWidth / 100;
    std::string out = "[";
    out.append(static_cast<size_t>(filled), '#');
    out.append(static_cast<size_t>(kWidth - filled), '-');
    out += "] ";
    out += std::to_string(percent);
    out += '%';
    return out;
}

void print_on_terminal(HWND hwnd, const WindowStatus& status) {
    if (status.status.empty() && status.percents.empty()) return;
    std::string line = text::utf8_from_cp1250(status.status);
    for (int percent : status.percents)
        line += "  " + bar(percent);
    if (line == g_last_line) return;
    g_last_line = line;
    g_last_echoed = hwnd;
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
}

// A hidden child hides its whole subtree, so progress controls below it are not counted.
void collect(Window& w, WindowStatus& out) {
    for (HWND child : w.children) {
        Window* c = find_window(child);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        if (auto* progress = dynamic_cast<ProgressState*>(c->data.get()))
            out.percents.push_back(progress->percent());
        collect(*c, out);
    }
}

} // namespace

WindowStatus status_of(Window& top) {
    WindowStatus status;
    if (Window* text = find_window(top.last_text_set)) status.status = text->text;
    collect(top, status);
    return status;
}

void set_status_echo(StatusEcho echo) {
    std::lock_guard lock(g_echo_mutex);
    g_echo = std::move(echo);
}

void HeadlessDisplay::present(Window& top) {
    std::lock_guard lock(g_echo_mutex);
    if (g_echo) {
        g_echo(top.handle, status_of(top));
        return;
    }
    if (isatty(STDERR_FILENO)) print_on_terminal(top.handle, status_of(top));
}

void HeadlessDisplay::window_destroyed(Window& top) {
    std::lock_guard lock(g_echo_mutex);
    // The printed line has no line end of its own; this adds it once the window that owns the line
    // goes.
    if (g_last_echoed == top.handle) {
        std::fputc('\n', stderr);
        g_last_echoed = nullptr;
        g_last_line.clear();
    }
}

} // namespace plat::user
