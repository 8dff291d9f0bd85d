#include "user/display/terminal/live_block.h"

#include <algorithm>

namespace plat::user::terminal {

std::string LiveBlock::above(const ShownLine& line, int columns) {
    std::string out;
    if (!m_shown.empty()) {
        int rows = 0;
        for (const ShownLine& shown : m_shown)
            rows += std::max(1, (shown.width + columns - 1) / std::max(columns, 1));
        out = "\r\033[" + std::to_string(rows) + "A\033[J";
    }
    out += line.bytes + "\033[K\r\n";
    for (const ShownLine& shown : m_shown) {
        out += shown.bytes;
        out += "\033[K\r\n";
    }
    m_columns = columns;
    return out;
}

std::string LiveBlock::redraw(std::vector<ShownLine> lines, int columns) {
    if (lines.size() < m_shown.size()) lines.resize(m_shown.size());
    const bool resized = !m_shown.empty() && columns != m_columns;
    if (!resized && lines == m_shown) return {};
    std::string out;
    if (!m_shown.empty()) {
        int rows = 0;
        for (const ShownLine& line : m_shown)
            rows += resized ? std::max(1, (line.width + columns - 1) / std::max(columns, 1)) : 1;
        out = "\r\033[" + std::to_string(rows) + "A";
        if (resized) out += "\033[J";
    }
    for (const ShownLine& line : lines) {
        out += line.bytes;
        out += "\033[K\r\n"; // the rest of a longer line drawn before goes
    }
    m_shown = std::move(lines);
    m_columns = columns;
    return out;
}

} // namespace plat::user::terminal
