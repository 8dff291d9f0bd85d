// The process's record of the HTTP body being received, for a progress display: how many bytes
// of it arrived and how long it is (its Content-Length), and every body byte the process has
// received so far, from which a display works out the rate. The transfer writes it for each
// piece curl hands over; a reader takes a snapshot at any time from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace plat::net {

struct BodyProgress {
    bool receiving = false;           // a body is in progress
    std::uint64_t received = 0;       // of that body
    std::int64_t length = -1;         // of that body, -1 when the server did not say
    std::uint64_t received_total = 0; // every body byte of the process
};

BodyProgress body_progress();

// One body being received. When several transfers run at once, the record follows the one
// that began first (the one a run that takes its files in order waits for), and when it ends
// the earliest of the others; the total counts them all.
class BodyMeter {
public:
    BodyMeter();
    ~BodyMeter();
    BodyMeter(const BodyMeter&) = delete;
    BodyMeter& operator=(const BodyMeter&) = delete;

    void set_length(std::int64_t length);
    void add(std::size_t bytes);

private:
    void show() const; // makes this the body of the record

    std::uint64_t id_;
    std::atomic<std::uint64_t> received_{0};
    std::atomic<std::int64_t> length_{-1};
};

} // namespace plat::net
