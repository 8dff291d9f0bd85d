#include "update/utc_time.h"

#include <chrono>
#include <cstdio>

namespace {

using namespace std::chrono;

constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:ddZ";

// The number of the digits at text[at, at + count).
int Digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

} // namespace

std::optional<std::int64_t> ReadUtcTime(std::string_view text) {
    if (text.size() != kPattern.size()) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) return std::nullopt;
    }
    const year_month_day date{year(Digits(text, 0, 4)),
                              month(static_cast<unsigned>(Digits(text, 5, 2))),
                              day(static_cast<unsigned>(Digits(text, 8, 2)))};
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2),
              second = Digits(text, 17, 2);
    if (!date.ok() || date.year() < year(1970) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const sys_seconds instant = sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
    return instant.time_since_epoch().count();
}

std::string FormatUtcTime(std::int64_t secondsSince1970) {
    const sys_seconds instant{seconds(secondsSince1970)};
    const sys_days dayStart = floor<days>(instant);
    const year_month_day date(dayStart);
    const hh_mm_ss time(instant - dayStart);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::int64_t CurrentUtcTime() {
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}
