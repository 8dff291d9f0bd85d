#include "net/transfer_meter.h"

#include <atomic>

namespace plat::net {

namespace {

// Single words written with relaxed order: a reader may see the fields of two moments (one
// frame of a display), never a torn number.
std::atomic<std::uint64_t> g_last_id{0};
std::atomic<std::uint64_t> g_current{0}; // the body in progress, 0 for none
std::atomic<std::uint64_t> g_received{0};
std::atomic<std::int64_t> g_length{-1};
std::atomic<std::uint64_t> g_received_total{0};

bool is_current(std::uint64_t id) {
    return g_current.load(std::memory_order_relaxed) == id;
}

} // namespace

BodyProgress body_progress() {
    BodyProgress progress;
    progress.receiving = g_current.load(std::memory_order_relaxed) != 0;
    progress.received = g_received.load(std::memory_order_relaxed);
    progress.length = g_length.load(std::memory_order_relaxed);
    progress.received_total = g_received_total.load(std::memory_order_relaxed);
    return progress;
}

BodyMeter::BodyMeter() : id_(g_last_id.fetch_add(1, std::memory_order_relaxed) + 1) {
    g_received.store(0, std::memory_order_relaxed);
    g_length.store(-1, std::memory_order_relaxed);
    g_current.store(id_, std::memory_order_relaxed);
}

BodyMeter::~BodyMeter() {
    std::uint64_t mine = id_;
    g_current.compare_exchange_strong(mine, 0, std::memory_order_relaxed);
}

void BodyMeter::set_length(std::int64_t length) {
    if (is_current(id_)) g_length.store(length, std::memory_order_relaxed);
}

void BodyMeter::add(std::size_t bytes) {
    g_received_total.fetch_add(bytes, std::memory_order_relaxed);
    if (is_current(id_)) g_received.fetch_add(bytes, std::memory_order_relaxed);
}

} // namespace plat::net
