/*
 * Queues work by moment under a mutex; announce takes what is due out of the queue, in
 * registration order, and then runs it.
 */
#include "showing_start.h"

namespace plat {

ShowingStart& ShowingStart::process() {
    // Made on first use, so static initialisers elsewhere can register in whatever order they run.
    static ShowingStart hooks;
    return hooks;
}

bool ShowingStart::at(ShowingMoment moment, void (*work)()) {
    std::lock_guard lock(mutex_);
    waiting_.emplace_back(moment, work);
    return true;
}

void ShowingStart::announce(ShowingMoment moment) {
    std::vector<void (*)()> due;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [when, work] : waiting_)
            if (when == moment) due.push_back(work);
        std::erase_if(waiting_, [&](const auto& item) { return item.first == moment; });
    }
    // Outside the lock: a piece may register more work.
    for (void (*work)() : due)
        work();
}

} // namespace plat
