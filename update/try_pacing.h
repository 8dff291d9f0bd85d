// When a file's next try may go out. A server in trouble must not be stormed: after a failure
// of the transport or an answer that says the server is busy, the next try waits, longer after
// each failure (exponential back-off with jitter, so that many clients that failed together do
// not come back together), and the pauses of one run together stay within a bound, so that a
// run someone watches ends within a few minutes. A body that arrived whole but is not the file
// is tried again at once: the server is well, the bytes were damaged on the way.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

// Why a try failed, as far as its pacing goes.
enum class TryFailure {
    transport,   // no answer: no connection, a connection lost, a stalled body
    server_busy, // HTTP 5xx, 429 or 408
    bad_answer,  // an answer that is not the file: another HTTP error, a damaged body
};

// The failure an HTTP status other than success stands for.
TryFailure FailureOfStatus(int status);

struct TryPacingSettings {
    int iFirstPauseMs;   // the pause after a file's first failed try, and the least of any
    int iLongestPauseMs; // the doubling stops here
    int iRunBudgetMs; // what all pauses of one run may add up to, a server's asked pause included
};

// 2 s, doubling to 30 s, 3 minutes a run. TLG_RETRY_PAUSE_MS in the environment sets the first
// pause and scales the two others with it (tests of the shipped program use it).
TryPacingSettings DefaultTryPacingSettings();
TryPacingSettings GetTryPacingSettings();
void SetTryPacingSettings(const TryPacingSettings& settings);

// A Retry-After value: delta-seconds, or an HTTP date (IMF-fixdate, RFC 850 or asctime form,
// always GMT) taken relative to now (a date already past is 0 seconds). Empty when the value
// is neither.
std::optional<std::chrono::seconds> ParseRetryAfter(std::string_view value,
                                                    std::chrono::system_clock::time_point now);

class TryPacer {
public:
    // uniform gives numbers in [0, 1): the jitter.
    TryPacer(const TryPacingSettings& settings, std::function<double()> uniform);

    // The pause before the next try after try number `attempt` (1 for the first) failed. A pause
    // the server asked for (Retry-After of a 429 or 503) is waited out instead when it is longer,
    // with jitter of up to the first pause after it.
    // Empty when the run must not wait that long: its budget would be spent; the entry then
    // fails for good, and a server's pause that did not fit is kept in ServerPause().
    std::optional<std::chrono::milliseconds>
    PauseAfter(int attempt, TryFailure failure, std::optional<std::chrono::seconds> asked = {});

    // The server's asked pause that went beyond the run's budget, if one did.
    std::optional<std::chrono::seconds> ServerPause() const { return m_serverPause; }

private:
    TryPacingSettings m_settings;
    std::function<double()> m_uniform;
    std::chrono::milliseconds m_spent{0};
    std::optional<std::chrono::seconds> m_serverPause;
};
