#include "update/try_pacing.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>

#include "win32/environment.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr TryPacingSettings kBuiltin{2000, 30000, 180000};
constexpr int kLongestToFirst = kBuiltin.iLongestPauseMs / kBuiltin.iFirstPauseMs;
constexpr int kBudgetToFirst = kBuiltin.iRunBudgetMs / kBuiltin.iFirstPauseMs;

std::mutex settings_mutex;
TryPacingSettings settings = DefaultTryPacingSettings();

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A run of exactly `count` digits at text[pos], moved past.
bool ReadFixedDigits(std::string_view text, std::size_t& pos, std::size_t count, int& value) {
    if (pos + count > text.size()) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsDigit(text[pos + i])) return false;
        value = value * 10 + (text[pos + i] - '0');
    }
    pos += count;
    return true;
}

bool Expect(std::string_view text, std::size_t& pos, std::string_view what) {
    if (pos > text.size() || text.substr(pos, what.size()) != what) return false;
    pos += what.size();
    return true;
}

bool ReadMonth(std::string_view text, std::size_t& pos, int& month) {
    static constexpr std::array<std::string_view, 12> kMonths{
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m)
        if (Expect(text, pos, kMonths[static_cast<std::size_t>(m)])) {
            month = m + 1;
            return true;
        }
    return false;
}

bool ReadClock(std::string_view text, std::size_t& pos, int& h, int& m, int& s) {
    return ReadFixedDigits(text, pos, 2, h) && Expect(text, pos, ":") &&
           ReadFixedDigits(text, pos, 2, m) && Expect(text, pos, ":") &&
           ReadFixedDigits(text, pos, 2, s) && h < 24 && m < 60 && s < 61;
}

struct CivilTime {
    int year, month, day, hour, minute, second;
};

// "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994".
std::optional<CivilTime> ParseHttpDate(std::string_view text) {
    CivilTime t{};
    const std::size_t comma = text.find(',');
    std::size_t pos = 0;
    if (comma != std::string_view::npos) {
        pos = comma + 1;
        if (!Expect(text, pos, " ") || !ReadFixedDigits(text, pos, 2, t.day)) return std::nullopt;
        const bool rfc850 = Expect(text, pos, "-");
        if (!rfc850 && !Expect(text, pos, " ")) return std::nullopt;
        if (!ReadMonth(text, pos, t.month) || !Expect(text, pos, rfc850 ? "-" : " "))
            return std::nullopt;
        if (!ReadFixedDigits(text, pos, rfc850 ? 2 : 4, t.year)) return std::nullopt;
        // Two-digit years: those that would lie more than 50 years ahead are of the last century.
        if (rfc850) t.year += t.year < 70 ? 2000 : 1900;
        if (!Expect(text, pos, " ") || !ReadClock(text, pos, t.hour, t.minute, t.second) ||
            !Expect(text, pos, " GMT") || pos != text.size())
            return std::nullopt;
        return t;
    }
    // asctime: a three-letter day, the month, the day padded to two by a blank.
    pos = 3;
    if (!Expect(text, pos, " ") || !ReadMonth(text, pos, t.month) || !Expect(text, pos, " "))
        return std::nullopt;
    if (pos < text.size() && text[pos] == ' ') {
        ++pos;
        if (!ReadFixedDigits(text, pos, 1, t.day)) return std::nullopt;
    } else if (!ReadFixedDigits(text, pos, 2, t.day)) {
        return std::nullopt;
    }
    if (!Expect(text, pos, " ") || !ReadClock(text, pos, t.hour, t.minute, t.second) ||
        !Expect(text, pos, " ") || !ReadFixedDigits(text, pos, 4, t.year) || pos != text.size())
        return std::nullopt;
    return t;
}

// Dates from 1970 to 2199: the system clock's range holds them, and no server means another.
constexpr int kFirstYear = 1970;
constexpr int kLastYear = 2199;

std::optional<std::chrono::system_clock::time_point> TimeOf(const CivilTime& t) {
    using namespace std::chrono;
    if (t.year < kFirstYear || t.year > kLastYear) return std::nullopt;
    const year_month_day date{year{t.year}, month{static_cast<unsigned>(t.month)},
                              day{static_cast<unsigned>(t.day)}};
    if (!date.ok()) return std::nullopt;
    return sys_days{date} + hours{t.hour} + minutes{t.minute} + seconds{t.second};
}

} // namespace

TryFailure FailureOfStatus(int status) {
    if (status >= 500 || status == 429 || status == 408) return TryFailure::server_busy;
    return TryFailure::bad_answer;
}

TryPacingSettings DefaultTryPacingSettings() {
    char text[16] = {};
    const DWORD length = GetEnvironmentVariableA("TLG_RETRY_PAUSE_MS", text, sizeof text);
    if (length == 0 || length >= sizeof text) return kBuiltin;
    char* end = nullptr;
    const long first = std::strtol(text, &end, 10);
    if (*end != '\0' || first < 0 || first > kBuiltin.iFirstPauseMs) return kBuiltin;
    const int value = static_cast<int>(first);
    return {value, value * kLongestToFirst, value * kBudgetToFirst};
}

TryPacingSettings GetTryPacingSettings() {
    std::lock_guard lock(settings_mutex);
    return settings;
}

void SetTryPacingSettings(const TryPacingSettings& value) {
    std::lock_guard lock(settings_mutex);
    settings = value;
}

std::optional<seconds> ParseRetryAfter(std::string_view value,
                                       std::chrono::system_clock::time_point now) {
    if (!value.empty() && std::all_of(value.begin(), value.end(), IsDigit)) {
        // More digits than a day of seconds needs mean "longer than any run waits".
        if (value.size() > 9) return seconds(999999999);
        return seconds(std::strtol(std::string(value).c_str(), nullptr, 10));
    }
    const auto date = ParseHttpDate(value);
    if (!date) return std::nullopt;
    const auto when = TimeOf(*date);
    if (!when) return std::nullopt;
    if (*when <= now) return seconds(0);
    return std::chrono::ceil<seconds>(*when - now);
}

TryPacer::TryPacer(const TryPacingSettings& s, std::function<double()> uniform)
    : m_settings(s), m_uniform(std::move(uniform)) {}

std::optional<milliseconds> TryPacer::PauseAfter(int attempt, TryFailure failure,
                                                 std::optional<seconds> asked) {
    milliseconds pause{0};
    if (failure != TryFailure::bad_answer) {
        // The ceiling doubles from the first pause; the pause lies between the first pause and
        // the ceiling, so that no two tries of a file come closer than the first pause.
        const int doublings = std::clamp(attempt - 1, 0, 20);
        const long long ceiling =
            std::min<long long>(static_cast<long long>(m_settings.iFirstPauseMs) << doublings,
                                m_settings.iLongestPauseMs);
        const long long floor = std::min<long long>(m_settings.iFirstPauseMs, ceiling);
        pause = milliseconds(
            floor + static_cast<long long>(m_uniform() * static_cast<double>(ceiling - floor)));
    }
    if (asked && *asked > pause) {
        if (m_spent + *asked > milliseconds(m_settings.iRunBudgetMs)) {
            m_serverPause = *asked;
            return std::nullopt;
        }
        // Past the asked pause, jitter of up to the first pause: clients that were all told
        // the same do not all come back in the same second.
        pause = *asked + milliseconds(static_cast<long long>(
                             m_uniform() * static_cast<double>(m_settings.iFirstPauseMs)));
    }
    if (m_spent + pause > milliseconds(m_settings.iRunBudgetMs)) return std::nullopt;
    m_spent += pause;
    return pause;
}
