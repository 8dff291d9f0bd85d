// Lines kept in place on a terminal, as package managers show downloads: the block is
// printed once, then each redraw takes the cursor back up to its first line and writes the
// lines over themselves, so updating never scrolls. A block never shrinks: a line no longer
// needed is drawn empty. Lines must be narrower than the terminal, or they would wrap.
#pragma once

#include <string>
#include <vector>

namespace plat::user::terminal {

class LiveBlock {
public:
    // The bytes that draw `lines` (in the terminal's encoding) over the block; empty when
    // the block already shows them. The cursor is left at the start of the line below.
    std::string redraw(std::vector<std::string> lines);

    // Leaves the block standing as it is: the next redraw starts a new block below it.
    void release() { m_shown.clear(); }

private:
    std::vector<std::string> m_shown;
};

} // namespace plat::user::terminal
