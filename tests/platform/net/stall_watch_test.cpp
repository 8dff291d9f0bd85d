// The stall watch on a clock of its own: when the receive time-out and the rate floor end a
// transfer, and when they leave it alone.
#include "net/stall_watch.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using plat::net::HttpTimeouts;
using plat::net::StallWatch;
using std::chrono::milliseconds;

// Time-out 1 s; floor 100 bytes a second over windows of 10 s (1,000 bytes a window).
HttpTimeouts Limits(long min_rate = 100) {
    HttpTimeouts limits;
    limits.receive_ms = 1000;
    limits.min_rate = min_rate;
    limits.rate_window_ms = 10000;
    return limits;
}

StallWatch::Clock::time_point At(long ms) {
    return StallWatch::Clock::time_point(milliseconds(ms));
}

// Sends the request at 0, then `bytes` every 500 ms from 500 to `last`.
void Trickle(StallWatch& watch, std::size_t bytes, long last) {
    watch.request_sent(At(0));
    for (long t = 500; t <= last; t += 500)
        watch.received(bytes, At(t));
}

TEST(StallWatch, TheReceiveTimeOutCountsFromTheRequestAndEachArrival) {
    StallWatch watch(Limits());
    watch.request_sent(At(0));
    EXPECT_FALSE(watch.stalled(At(999)));
    EXPECT_EQ(watch.until_next_check(At(999)), milliseconds(1));
    watch.received(1, At(999));
    EXPECT_FALSE(watch.stalled(At(1998)));
    EXPECT_TRUE(watch.stalled(At(1999)));

    // The next request on a kept connection starts the clock afresh.
    watch.request_sent(At(5000));
    EXPECT_FALSE(watch.stalled(At(5999)));
}

TEST(StallWatch, RestsWhileAConnectionIsMade) {
    StallWatch watch(Limits());
    watch.request_sent(At(0));
    watch.connecting(); // a redirect to another server
    EXPECT_FALSE(watch.stalled(At(3600000)));
    watch.request_sent(At(3600000));
    EXPECT_TRUE(watch.stalled(At(3601000)));
}

TEST(StallWatch, TheRateFloorJudgesEachWindow) {
    struct Case {
        const char* name;
        long min_rate;
        std::size_t bytes_every_500ms;
        long last_arrival;
        long checked_at;
        bool stalled;
    };
    const Case cases[] = {
        {"a window not yet over", 100, 10, 9500, 9999, false},
        {"under the floor when the window ends", 100, 10, 10000, 10000, true},
        {"just on the floor", 100, 50, 10000, 10000, false},
        {"a late check asks for the longer time's bytes", 100, 50, 10000, 10500, true},
        {"no floor", 0, 1, 10000, 10000, false},
    };
    for (const Case& c : cases) {
        StallWatch watch(Limits(c.min_rate));
        Trickle(watch, c.bytes_every_500ms, c.last_arrival);
        EXPECT_EQ(watch.stalled(At(c.checked_at)), c.stalled) << c.name;
    }
}

TEST(StallWatch, AWindowThatKeptUpStartsTheNextOne) {
    StallWatch watch(Limits());
    watch.request_sent(At(0));
    watch.received(5000, At(500));
    for (long t = 1000; t <= 20000; t += 500) {
        watch.received(1, At(t));
        const bool stalled = watch.stalled(At(t));
        EXPECT_EQ(stalled, t == 20000) << t; // the second window has 20 bytes of its 1,000
        if (stalled) break;
    }
}

} // namespace
