// When a transfer that waits for its server has waited too long: the server has sent nothing
// for the receive time-out, or less than the rate floor on average over a window. The watch
// runs from the moment a request goes out, whether on a new connection or on one kept open from
// an earlier request; while a connection is being made, curl's connect time-out rules instead.
#pragma once

#include <chrono>
#include <cstddef>

#include "net/http_timeouts.h"

namespace plat::net {

class StallWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit StallWatch(const HttpTimeouts& limits);

    // A connection is being made: the watch rests until the request goes out on it.
    void connecting();
    // The request goes out: the receive time-out and the first rate window start now.
    void request_sent(Clock::time_point now);
    // Bytes of the response, head or body, arrived.
    void received(std::size_t bytes, Clock::time_point now);

    // True when the server has fallen silent or too slow. A window that ends with enough
    // bytes starts the next one.
    bool stalled(Clock::time_point now);
    // How long a wait may last before stalled must be asked again (rounded up, so that the
    // next check finds its time has come).
    std::chrono::milliseconds until_next_check(Clock::time_point now) const;

private:
    std::chrono::milliseconds receive_timeout_;
    long min_rate_; // bytes a second; 0: no floor
    std::chrono::milliseconds window_;

    bool running_ = false;
    Clock::time_point last_arrival_;
    Clock::time_point window_start_;
    std::size_t window_bytes_ = 0;
};

} // namespace plat::net
