/*
 * Keeps two clocks for one transfer, the last arrival and the start of the current rate window,
 * and judges both against the time the caller passes in. Nothing here waits: the caller asks
 * stalled, sleeps no longer than until_next_check says, and asks again.
 */
#include "net/stall_watch.h"

#include <algorithm>

namespace plat::net {

using std::chrono::milliseconds;

StallWatch::StallWatch(const HttpTimeouts& limits)
    : m_receive_timeout(limits.receive_ms), m_min_rate(limits.min_rate),
      m_window(limits.rate_window_ms) {}

void StallWatch::connecting() {
    // The old times may stay as they are, because request_sent sets them all afresh before they
    // are looked at again.
    m_running = false;
}

void StallWatch::request_sent(Clock::time_point now) {
    m_running = true;
    m_last_arrival = now;
    m_window_start = now;
    m_window_bytes = 0;
}

void StallWatch::received(std::size_t bytes, Clock::time_point now) {
    m_last_arrival = now;
    m_window_bytes += bytes;
}

bool StallWatch::stalled(Clock::time_point now) {
    if (!m_running) return false;
    if (now - m_last_arrival >= m_receive_timeout) return true;
    if (m_min_rate <= 0) return false;
    const auto elapsed = std::chrono::duration_cast<milliseconds>(now - m_window_start);
    if (elapsed < m_window) return false;
    // Bytes against the floor over the whole time since the window began: a check that comes
    // late judges a longer window, never a shorter one.
    const long long bytes_by_1000 = static_cast<long long>(m_window_bytes) * 1000;
    // With a floor of 100 and 60000 ms elapsed, 6000 bytes just pass and 5999 stall.
    if (bytes_by_1000 < static_cast<long long>(m_min_rate) * elapsed.count()) return true;
    m_window_start = now;
    m_window_bytes = 0;
    return false;
}

milliseconds StallWatch::until_next_check(Clock::time_point now) const {
    if (!m_running) return milliseconds::max();
    auto left = std::chrono::ceil<milliseconds>(m_last_arrival + m_receive_timeout - now);
    if (m_min_rate > 0)
        left = std::min(left, std::chrono::ceil<milliseconds>(m_window_start + m_window - now));
    return std::max(left, milliseconds(0));
}

} // namespace plat::net
