/*
 * Builds the escape sequences for a block of lines redrawn in place and returns them for the
 * caller to write. Both methods count on the cursor standing just below the block, where their
 * output leaves it again, so the strings must be written in the order they were made.
 */
#include "user/display/terminal/live_block.h"

#include <algorithm>

namespace plat::user::terminal {

std::string LiveBlock::above(const ShownLine& line, int columns) {
    std::string out;
    if (!shown_.empty()) {
        int rows = 0;
        for (const ShownLine& shown : shown_)
            rows += std::max(1, (shown.width + columns - 1) / std::max(columns, 1));
        out = "\r\033[" + std::to_string(rows) + "A\033[J";
    }
    out += line.bytes + "\033[K\r\n";
    for (const ShownLine& shown : shown_) {
        out += shown.bytes;
        out += "\033[K\r\n";
    }
    columns_ = columns;
    return out;
}

std::string LiveBlock::redraw(std::vector<ShownLine> lines, int columns) {
    // Empty lines overwrite the rows no longer needed, as only a resize erases below.
    if (lines.size() < shown_.size()) lines.resize(shown_.size());
    const bool resized = !shown_.empty() && columns != columns_;
    if (!resized && lines == shown_) return {};
    std::string out;
    if (!shown_.empty()) {
        int rows = 0;
        for (const ShownLine& line : shown_)
            rows += resized ? std::max(1, (line.width + columns - 1) / std::max(columns, 1)) : 1;
        out = "\r\033[" + std::to_string(rows) + "A";
        if (resized) out += "\033[J";
    }
    for (const ShownLine& line : lines) {
        out += line.bytes;
        out += "\033[K\r\n"; // the rest of a longer line drawn before goes
    }
    shown_ = std::move(lines);
    columns_ = columns;
    return out;
}

} // namespace plat::user::terminal
