/*
 * Turns a window's controls and the transfer's parts into the lines of a block. status_lines goes
 * through the view in order, fitting texts with one_line and bars with bar_line, and ends with
 * what leading_parts keeps of the transfer.
 */
#include "user/display/terminal/status_block.h"

#include <algorithm>
#include <cstdio>

namespace plat::user::terminal {

namespace {

constexpr int kWidestBar = 50;
constexpr int kNarrowestBar = 4;
constexpr int kBarFrame = 3;     // "[" and "] " around the cells
constexpr int kPercentWidth = 4; // "100%"

std::string percentage(int percent) {
    // Padded to three digits, "  5%" and "100%" take the same four columns.
    char text[8];
    std::snprintf(text, sizeof(text), "%3d%%", percent);
    return text;
}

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
    // The last column would make some terminals wrap.
    const int cells = std::min(columns - 1 - kBarFrame - kPercentWidth, kWidestBar);
    // 12 columns leave 4 cells (12 - 1 - 3 - 4), still a bar; 11 leave 3, so only the percentage
    // is returned.
    if (cells < kNarrowestBar) return percentage(percent);
    // Rounded down, so the last cell fills only at 100: 99 percent of 50 cells gives 49.
    const int filled = percent * cells / 100;
    std::string line = "[";
    line.append(static_cast<size_t>(filled), '#');
    line.append(static_cast<size_t>(cells - filled), '-');
    return line + "] " + percentage(percent);
}

std::string leading_parts(const std::vector<std::string>& parts, int width) {
    std::string line;
    for (const std::string& part : parts) {
        // Stops at the first part that does not fit, even if a shorter one after it would.
        if (static_cast<int>(line.size() + part.size()) > width) break;
        line += part;
    }
    return line;
}

std::vector<BlockLine> status_lines(const std::vector<ControlView>& view,
                                    const std::vector<std::string>& transfer, int columns) {
    const int width = columns - 1;
    std::vector<BlockLine> lines;
    for (const ControlView& control : view) {
        if (control.kind == ControlKind::progress_bar)
            lines.push_back(
                {BlockLine::Kind::bar, bar_line(control.percent, columns), control.percent});
        else if (control.kind == ControlKind::text) // empty ones too: the block keeps its shape
            lines.push_back({BlockLine::Kind::text, one_line(control.text, width)});
    }
    // Added even when empty, so the number of lines does not depend on the transfer.
    lines.push_back({BlockLine::Kind::transfer, leading_parts(transfer, width)});
    return lines;
}

} // namespace plat::user::terminal
