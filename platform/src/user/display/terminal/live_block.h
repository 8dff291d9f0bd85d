// Lines kept in place on a terminal, as package managers show downloads: the block is
// printed once, then each redraw takes the cursor back up to its first line and writes the
// lines over themselves, so updating never scrolls. A block never shrinks: a line no longer
// needed is drawn empty. Lines must be narrower than the terminal, or they would wrap.
//
// When the terminal's width changed since the last drawing, its lines were rewrapped to the
// new width, as terminals that reflow do (tmux, VTE, kitty, Konsole): the cursor goes up
// over the rows they take now and everything below is erased before the block is drawn, so
// no piece of an older, wider line stays behind.
#pragma once

#include <string>
#include <vector>

namespace plat::user::terminal {

struct ShownLine {
    std::string bytes; // in the terminal's encoding
    int width = 0;     // columns it takes
    bool operator==(const ShownLine& other) const { return bytes == other.bytes; }
};

class LiveBlock {
public:
    // The bytes that draw `lines` over the block on a terminal `columns` wide; empty when the
    // block already shows them at that width. The cursor is left at the start of the line
    // below.
    std::string redraw(std::vector<ShownLine> lines, int columns);

    // The bytes that print `line` where the block starts and draw the block again below it,
    // so that lines printed during a run scroll up above the block.
    std::string above(const ShownLine& line, int columns);

    // Leaves the block standing as it is: the next redraw starts a new block below it.
    void release() { shown_.clear(); }

private:
    std::vector<ShownLine> shown_;
    int columns_ = 0; // the width the block was drawn at
};

} // namespace plat::user::terminal
