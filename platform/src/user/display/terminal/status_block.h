// What a window with progress bars shows on a terminal: its texts and bars in creation order
// (a bar as "[#####-----]  50%"), then the line of the transfer in progress.
#pragma once

#include "user/display/window_view.h"

#include <string>
#include <vector>

namespace plat::user::terminal {

// Lines in Windows-1250, each one shorter than `columns` so that none wraps.
std::vector<std::string> status_lines(const std::vector<ControlView>& view,
                                      const std::string& transfer, int columns);

// A bar as wide as fits (within limits) with its percentage.
std::string bar_line(int percent, int columns);

// A text on one line of at most `width` characters: line ends become blanks.
std::string one_line(const std::string& text, int width);

} // namespace plat::user::terminal
