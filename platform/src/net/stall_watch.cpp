/*
 * Keeps two clocks from the moment a request goes out, one since the last arrival and one per rate
 * window. Arrivals only update the counters; the verdict, and the step to a new window, happen in
 * stalled, so the waiting loop must keep calling it.
 */
#include "net/stall_watch.h"

#include <algorithm>

namespace plat::net {

using std::chrono::milliseconds;

StallWatch::StallWatch(const HttpTimeouts& limits)
    : receive_timeout_(limits.receive_ms), min_rate_(limits.min_rate),
      window_(limits.rate_window_ms) {}

void StallWatch::connecting() {
    running_ = false;
}

void StallWatch::request_sent(Clock::time_point now) {
    running_ = true;
    last_arrival_ = now;
    window_start_ = now;
    window_bytes_ = 0;
}

void StallWatch::received(std::size_t bytes, Clock::time_point now) {
    last_arrival_ = now;
    window_bytes_ += bytes;
}

bool StallWatch::stalled(Clock::time_point now) {
    if (!running_) return false;
    if (now - last_arrival_ >= receive_timeout_) return true;
    if (min_rate_ <= 0) return false;
    const auto elapsed = std::chrono::duration_cast<milliseconds>(now - window_start_);
    if (elapsed < window_) return false;
    // Bytes against the floor over the whole time since the window began: a check that comes
    // late judges a longer window, never a shorter one.
    const long long bytes_by_1000 = static_cast<long long>(window_bytes_) * 1000;
    // Both sides are bytes times 1000, which avoids a rounding division: at 100 bytes a second
    // over 60000 ms, 6000 bytes pass and 5999 stall.
    if (bytes_by_1000 < static_cast<long long>(min_rate_) * elapsed.count()) return true;
    window_start_ = now;
    window_bytes_ = 0;
    return false;
}

milliseconds StallWatch::until_next_check(Clock::time_point now) const {
    // No deadline while resting; the caller caps the wait with its own poll slice.
    if (!running_) return milliseconds::max();
    auto left = std::chrono::ceil<milliseconds>(last_arrival_ + receive_timeout_ - now);
    if (min_rate_ > 0)
        left = std::min(left, std::chrono::ceil<milliseconds>(window_start_ + window_ - now));
    // A deadline already past gives 0, never a negative wait.
    return std::max(left, milliseconds(0));
}

} // namespace plat::net
