/*
 * Works out the figures of a transfer and puts them into words. RateMeter keeps a short sliding
 * window of byte totals and derives a rate from its two ends, or none while that window is too
 * short. transfer_parts() combines such a rate with the progress of the current body, using
 * byte_count() and duration() for the wording. The meter has no lock of its own, so callers on
 * several threads must guard it.
 */
#include "user/display/terminal/transfer_line.h"

#include <cmath>
#include <cstdio>

namespace plat::user::terminal {

namespace {

constexpr auto kRateSpan = std::chrono::seconds(3);            // samples older than this go
constexpr auto kShortestSpan = std::chrono::milliseconds(200); // the least a rate is told from
// 359999 seconds, shown as 99:59:59, so the hours stay at two digits.
constexpr std::uint64_t kLongestTimeLeft = 100 * 3600 - 1;

} // namespace

void RateMeter::sample(Clock::time_point now, std::uint64_t received_total) {
    // With samples at 0, 1, 2, 3 and 4 seconds, the one at 0 goes and the one at 1 stays, which
    // leaves a span of 3 seconds. Two samples are kept even after a long pause, so there is still
    // a rate.
    samples_.push_back({now, received_total});
    // Keep one sample at or beyond the span, so the rate covers the whole span.
    while (samples_.size() > 2 && now - samples_[1].at >= kRateSpan)
        samples_.pop_front();
}

std::optional<double> RateMeter::bytes_per_second() const {
    if (samples_.size() < 2) return std::nullopt;
    const auto span = samples_.back().at - samples_.front().at;
    // Also keeps a span of zero out of the division below.
    if (span < kShortestSpan) return std::nullopt;
    const double seconds = std::chrono::duration<double>(span).count();
    // The difference is unsigned, so the totals given to sample() must not fall.
    return static_cast<double>(samples_.back().received - samples_.front().received) / seconds;
}

std::string byte_count(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    // 5 * 1024 * 1024 bytes start as 5120 KiB and become 5.0 MiB after one step. Past the last
    // unit the number just grows.
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string duration(std::uint64_t seconds) {
    char text[32];
    if (seconds < 3600)
        std::snprintf(text, sizeof(text), "%u:%02u", static_cast<unsigned>(seconds / 60),
                      static_cast<unsigned>(seconds % 60));
    else
        std::snprintf(text, sizeof(text), "%u:%02u:%02u", static_cast<unsigned>(seconds / 3600),
                      static_cast<unsigned>(seconds / 60 % 60),
                      static_cast<unsigned>(seconds % 60));
    return text;
}

std::vector<std::string> transfer_parts(const net::BodyProgress& progress,
                                        std::optional<double> rate) {
    if (!progress.receiving) return {};
    // A negative length means that the length is not known; the total, the time left and the
    // stalled note are then left out.
    const bool known_length = progress.length >= 0;
    const auto length = static_cast<std::uint64_t>(known_length ? progress.length : 0);
    // The record's fields are read one by one, so a new body may show an old count for a moment.
    const std::uint64_t received =
        known_length && progress.received > length ? length : progress.received;
    std::vector<std::string> parts = {byte_count(received)};
    if (known_length) parts.push_back(" of " + byte_count(length));
    if (!rate) return parts;
    parts.push_back(", " + byte_count(static_cast<std::uint64_t>(*rate)) + "/s");
    if (known_length) {
        // Below one byte a second a time left would say nothing, and a rate of zero could not be
        // divided by.
        if (*rate >= 1) {
            // Rounded up, so unfinished work does not show 0:00: 1000 bytes at 300 a second give 4
            // seconds. The count was capped at the length above, so the subtraction cannot wrap.
            // The limit is applied before the value becomes an integer.
            const double left = std::ceil(static_cast<double>(length - received) / *rate);
            parts.push_back(", " +
                            duration(left < kLongestTimeLeft ? static_cast<std::uint64_t>(left)
                                                             : kLongestTimeLeft) +
                            " left");
        } else {
            parts.emplace_back(", stalled");
        }
    }
    return parts;
}

} // namespace plat::user::terminal
