// What a window with progress bars shows on a terminal: its texts and bars in creation order
// (a bar as "[#####-----]  50%"), then the line of the transfer in progress.
#pragma once

#include "user/display/window_view.h"

#include <string>
#include <vector>

namespace plat::user::terminal {

struct BlockLine {
    enum class Kind { text, bar, transfer };
    Kind kind = Kind::text;
    std::string text; // Windows-1250
    int percent = 0;  // of a bar
};

// Lines each shorter than `columns`, so that none wraps. Figures are never cut: a bar
// narrows and then leaves only its percentage, the transfer line leaves out its last parts.
// `transfer` is the transfer line in parts, each with its separator in front.
std::vector<BlockLine> status_lines(const std::vector<ControlView>& view,
                                    const std::vector<std::string>& transfer, int columns);

// A bar as wide as fits (within limits) with its percentage.
std::string bar_line(int percent, int columns);

// A text on one line of at most `width` characters: line ends become blanks.
std::string one_line(const std::string& text, int width);

// As many of the leading `parts` as fit whole in `width` characters.
std::string leading_parts(const std::vector<std::string>& parts, int width);

} // namespace plat::user::terminal
