// What a progress bar holds: its range and position.
#pragma once

#include "user/window.h"

namespace plat::user {

struct ProgressState : ClassData {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
    int percent() const {
        return high > low ? static_cast<int>((static_cast<long long>(pos) - low) * 100 /
                                             (static_cast<long long>(high) - low))
                          : 0;
    }
};

} // namespace plat::user
