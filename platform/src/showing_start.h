// Work the rooms of the layer want done when the process starts showing things. The display
// announces its moments; a room that needs work done at one of them registers it beside the
// code that does it, so the display knows nothing of fonts or HTTP.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

namespace plat {

enum class ShowingMoment {
    // The display for the first window or message box, whose text follows soon, is opening:
    // the libraries it needs are loaded, and its own set-up (SDL's start, the first window)
    // follows. On the thread that opens it.
    opening_display,
    // The thread that shows the windows first has nothing to do: its first window is up and
    // painted. On that thread, before it waits.
    first_idle,
};

class ShowingStart {
public:
    // The process's hooks, announced by the display.
    static ShowingStart& process();

    // Registers work for a moment. Answers true, so that a room can register from the
    // initialiser of a namespace-scope constant.
    bool at(ShowingMoment moment, void (*work)());

    // Runs, on the calling thread, the work registered for the moment that has not run yet:
    // each piece once, however often the moment is announced.
    void announce(ShowingMoment moment);

private:
    std::mutex mutex_;
    std::vector<std::pair<ShowingMoment, void (*)()>> waiting_;
};

} // namespace plat
