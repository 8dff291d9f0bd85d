#include "user/display/terminal/status_block.h"

#include <algorithm>
#include <cstdio>

namespace plat::user::terminal {

namespace {

constexpr int kWidestBar = 50;
constexpr int kNarrowestBar = 10;
constexpr int kPercentWidth = 6; // "] 100%" after the cells

} // namespace

std::string one_line(const std::string& text, int width) {
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        line += c == '\n' ? ' ' : c;
    }
    // Windows-1250 has one byte a character, and the terminal shows each in one column.
    if (static_cast<int>(line.size()) > width) line.resize(static_cast<size_t>(std::max(width, 0)));
    return line;
}

std::string bar_line(int percent, int columns) {
    percent = std::clamp(percent, 0, 100);
    const int cells = std::clamp(columns - 1 - 1 - kPercentWidth, kNarrowestBar, kWidestBar);
    const int filled = percent * cells / 100;
    std::string line = "[";
    line.append(static_cast<size_t>(filled), '#');
    line.append(static_cast<size_t>(cells - filled), '-');
    char tail[16];
    std::snprintf(tail, sizeof(tail), "] %3d%%", percent);
    return one_line(line + tail, columns - 1);
}

std::vector<std::string> status_lines(const std::vector<ControlView>& view,
                                      const std::string& transfer, int columns) {
    const int width = columns - 1; // the last column would make some terminals wrap
    std::vector<std::string> lines;
    for (const ControlView& control : view) {
        if (control.kind == ControlKind::progress_bar)
            lines.push_back(bar_line(control.percent, columns));
        else if (control.kind == ControlKind::text) // empty ones too: the block keeps its shape
            lines.push_back(one_line(control.text, width));
    }
    lines.push_back(one_line(transfer, width));
    return lines;
}

} // namespace plat::user::terminal
