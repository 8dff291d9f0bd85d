// The line under a window's bars that tells how the HTTP body in progress comes along: bytes
// received of how many, the rate, and the time left.
#pragma once

#include "net/transfer_meter.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace plat::user::terminal {

// The receiving rate over the last few seconds, from samples of the process's byte count.
class RateMeter {
public:
    using Clock = std::chrono::steady_clock;

    void sample(Clock::time_point now, std::uint64_t received_total);
    // Bytes a second; none until the samples span long enough to tell.
    std::optional<double> bytes_per_second() const;

private:
    struct Sample {
        Clock::time_point at;
        std::uint64_t received;
    };
    std::deque<Sample> samples_;
};

// "1.5 MiB of 4.0 MiB, 512.0 KiB/s, 0:05 left" in its parts, each with its separator in
// front ("1.5 MiB", " of 4.0 MiB", ...), so that a narrow terminal can leave out whole parts;
// the parts that are not known are left out; none while no body is being received.
std::vector<std::string> transfer_parts(const net::BodyProgress& progress,
                                        std::optional<double> rate);

std::string byte_count(std::uint64_t bytes); // "512 B", "1.5 KiB", "30.0 MiB"
std::string duration(std::uint64_t seconds); // "0:05", "12:00", "1:02:03"

} // namespace plat::user::terminal
