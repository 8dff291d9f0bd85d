#include "user/display/terminal/live_block.h"

namespace plat::user::terminal {

std::string LiveBlock::redraw(std::vector<std::string> lines) {
    if (lines.size() < m_shown.size()) lines.resize(m_shown.size());
    if (lines == m_shown) return {};
    std::string out;
    if (!m_shown.empty()) out = "\r\033[" + std::to_string(m_shown.size()) + "A";
    for (const std::string& line : lines) {
        out += line;
        out += "\033[K\r\n"; // the rest of a longer line drawn before goes
    }
    m_shown = std::move(lines);
    return out;
}

} // namespace plat::user::terminal
