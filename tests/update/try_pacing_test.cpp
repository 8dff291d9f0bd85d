/*
 * Checks how failed tries are paced: a Retry-After value is turned into seconds, a status into a
 * kind of failure, and a failure into a pause, while a pause the server asked for is kept in the
 * registry. Time and jitter are passed in as fixed values, so the expected pauses are exact
 * numbers. A TryPacer adds up the pauses it has granted, so the order of the PauseAfter calls
 * within a test matters.
 */
#include "update/server_pause.h"
#include "update/try_pacing.h"

#include "tests/update/update_run_fixture.h"

#include <gtest/gtest.h>

namespace tlg::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const WallClock::time_point kNow =
    WallClock::time_point(seconds(784111777)); // Sun, 06 Nov 1994 08:49:37 GMT

TEST(RetryAfter, SecondsAndTheThreeDateForms) {
    struct Case {
        const char* value;
        // Zero and empty differ: zero is a readable value that asks for no wait, such as a date
        // already past, while empty means that the value could not be used.
        std::optional<long> seconds;
    };
    const Case cases[] = {
        {"120", 120},
        {"0", 0},
        {"99999999999", 999999999}, // longer than any run waits, however long exactly
        {"Sun, 06 Nov 1994 08:50:37 GMT", 60},
        {"Sunday, 06-Nov-94 08:51:37 GMT", 120},
        {"Sun Nov  6 08:49:47 1994", 10},
        {"Sun, 06 Nov 1994 08:00:00 GMT", 0}, // already past
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"Sun, 31 Feb 1994 08:50:37 GMT", std::nullopt},
        {"Sun Jun 22 10:11:00 0000", std::nullopt}, // outside the clock's range
        {"Sun, 06 Nov 1994 08:50:37 CET", std::nullopt},
        {"soon", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseRetryAfter(c.value, kNow);
        ASSERT_EQ(parsed.has_value(), c.seconds.has_value()) << c.value;
        if (parsed) {
            EXPECT_EQ(parsed->count(), *c.seconds) << c.value;
        }
    }
}

TEST(TryPacing, StatusesThatMeanABusyServer) {
    for (int status : {500, 502, 503, 504, 429, 408})
        EXPECT_EQ(FailureOfStatus(status), TryFailure::server_busy) << status;
    for (int status : {400, 403, 404, 407, 416})
        EXPECT_EQ(FailureOfStatus(status), TryFailure::bad_answer) << status;
}

// The pauses of a file's seven retries with the jitter at its two ends.
TEST(TryPacing, PausesDoubleFromTheFirstToTheLongestWithinTheirJitter) {
    // The first pause, the longest pause and the run's budget, in milliseconds. The highest pauses
    // add up to 120000, well inside the budget, so it cuts none of them short. The fifth would
    // double to 32000 and is held at 30000.
    const TryPacingSettings settings{2000, 30000, 1000000};
    const std::vector<long> lowest(7, 2000);
    const std::vector<long> highest{2000, 4000, 8000, 16000, 30000, 30000, 30000};
    for (const auto& [jitter, expected] : {std::pair{0.0, lowest}, std::pair{1.0, highest}}) {
        // The jitter is copied under a new name because a structured binding cannot be captured
        // directly before C++20.
        TryPacer pacer(settings, [j = jitter] { return j; });
        for (int attempt = 1; attempt <= 7; ++attempt) {
            const auto pause = pacer.PauseAfter(attempt, TryFailure::transport);
            ASSERT_TRUE(pause) << attempt;
            EXPECT_EQ(pause->count(), expected[static_cast<std::size_t>(attempt - 1)])
                << "jitter " << jitter << ", after try " << attempt;
        }
    }
}

TEST(TryPacing, ADamagedBodyIsTriedAgainAtOnce) {
    TryPacer pacer({2000, 30000, 10000}, [] { return 0.5; });
    EXPECT_EQ(pacer.PauseAfter(1, TryFailure::bad_answer), milliseconds(0));
    EXPECT_EQ(pacer.PauseAfter(2, TryFailure::bad_answer), milliseconds(0));
}

TEST(TryPacing, TheRunsBudgetEndsTheWaiting) {
    TryPacer pacer({2000, 30000, 7000}, [] { return 0.0; });
    EXPECT_EQ(pacer.PauseAfter(1, TryFailure::transport), milliseconds(2000));
    EXPECT_EQ(pacer.PauseAfter(2, TryFailure::server_busy), milliseconds(2000));
    EXPECT_EQ(pacer.PauseAfter(3, TryFailure::transport), milliseconds(2000));
    EXPECT_FALSE(pacer.PauseAfter(4, TryFailure::transport)); // 8 s would pass the 7 s
    // The budget ended the waiting and no server had asked for a pause, so there is none to
    // report.
    EXPECT_FALSE(pacer.ServerPause());
}

TEST(TryPacing, AServersAskedPauseIsWaitedOutWhenItFitsAndKeptWhenItDoesNot) {
    TryPacer pacer({2000, 30000, 180000}, [] { return 0.0; });
    EXPECT_EQ(pacer.PauseAfter(1, TryFailure::server_busy, seconds(60)), milliseconds(60000));
    // Shorter than the back-off: the back-off holds.
    EXPECT_EQ(pacer.PauseAfter(2, TryFailure::server_busy, seconds(1)), milliseconds(2000));
    // 62 of the 180 seconds are spent by now, and an hour does not fit in the rest.
    EXPECT_FALSE(pacer.PauseAfter(3, TryFailure::server_busy, seconds(3600)));
    EXPECT_EQ(pacer.ServerPause(), seconds(3600));
    // Clients told the same pause come back spread over the first pause after it.
    TryPacer late({2000, 30000, 180000}, [] { return 0.75; });
    // The 60000 asked for plus 0.75 of the first pause of 2000 gives 61500.
    EXPECT_EQ(late.PauseAfter(1, TryFailure::server_busy, seconds(60)), milliseconds(61500));
}

class ServerPauseTest : public UpdateRunTest {};

TEST_F(ServerPauseTest, KeptUntilItEndsAndForADayAtMost) {
    EXPECT_FALSE(KeptServerPause(kNow));
    KeepServerPause(kNow, seconds(3600));
    EXPECT_EQ(KeptServerPause(kNow), kNow + seconds(3600));
    EXPECT_EQ(KeptServerPause(kNow + seconds(3599)), kNow + seconds(3600));
    // The end itself no longer counts as paused: one second earlier the pause still holds.
    EXPECT_FALSE(KeptServerPause(kNow + seconds(3600)));
    KeepServerPause(kNow, seconds(30 * 24 * 3600));
    // The second call replaces the first pause, and its 30 days are cut to 24 hours from the time
    // passed in.
    EXPECT_EQ(KeptServerPause(kNow), kNow + std::chrono::hours(24));
    // A value nobody kept is no pause.
    WriteRegistryString(HKEY_CURRENT_USER, kProductKey, "ServerPauseUntil", "tomorrow");
    EXPECT_FALSE(KeptServerPause(kNow));
}

} // namespace
} // namespace tlg::test
