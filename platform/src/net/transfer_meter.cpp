#include "net/transfer_meter.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace plat::net {

namespace {

// Single words written with relaxed order: a reader may see the fields of two moments (one
// frame of a display), never a torn number.
std::atomic<std::uint64_t> g_last_id{0};
std::atomic<std::uint64_t> g_current{0}; // the body in progress, 0 for none
std::atomic<std::uint64_t> g_received{0};
std::atomic<std::int64_t> g_length{-1};
std::atomic<std::uint64_t> g_received_total{0};

// The bodies in progress, in the order they began: when the one shown ends, the display goes
// on with the earliest of the others. Only a body's start and end take the lock; its pieces
// count into its own number, and into the shown one while it is shown.
std::mutex g_open_mutex;
std::vector<const BodyMeter*>& open_bodies() {
    static std::vector<const BodyMeter*> bodies;
    return bodies;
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
    std::lock_guard lock(g_open_mutex);
    open_bodies().push_back(this);
    if (open_bodies().size() == 1) show();
}

BodyMeter::~BodyMeter() {
    std::lock_guard lock(g_open_mutex);
    std::erase(open_bodies(), this);
    if (g_current.load(std::memory_order_relaxed) != id_) return;
    if (open_bodies().empty())
        g_current.store(0, std::memory_order_relaxed);
    else
        open_bodies().front()->show();
}

void BodyMeter::show() const {
    g_received.store(received_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    g_length.store(length_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    g_current.store(id_, std::memory_order_relaxed);
}

void BodyMeter::set_length(std::int64_t length) {
    length_.store(length, std::memory_order_relaxed);
    if (g_current.load(std::memory_order_relaxed) == id_)
        g_length.store(length, std::memory_order_relaxed);
}

void BodyMeter::add(std::size_t bytes) {
    g_received_total.fetch_add(bytes, std::memory_order_relaxed);
    received_.fetch_add(bytes, std::memory_order_relaxed);
    if (g_current.load(std::memory_order_relaxed) == id_)
        g_received.fetch_add(bytes, std::memory_order_relaxed);
}

} // namespace plat::net
