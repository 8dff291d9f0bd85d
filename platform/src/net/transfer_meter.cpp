#include "net/transfer_meter.h"

#include <algorithm>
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

// The bodies in progress, in the order they began, with what each has received so far: when
// the one shown ends, the display goes on with the earliest of the others.
struct OpenBody {
    std::uint64_t id;
    std::uint64_t received;
    std::int64_t length;
};
std::mutex g_open_mutex;
std::vector<OpenBody>& open_bodies() {
    static std::vector<OpenBody> bodies;
    return bodies;
}

OpenBody* find_open(std::uint64_t id) {
    std::vector<OpenBody>& bodies = open_bodies();
    const auto found =
        std::find_if(bodies.begin(), bodies.end(), [&](const OpenBody& b) { return b.id == id; });
    return found == bodies.end() ? nullptr : &*found;
}

void show(const OpenBody& body) {
    g_received.store(body.received, std::memory_order_relaxed);
    g_length.store(body.length, std::memory_order_relaxed);
    g_current.store(body.id, std::memory_order_relaxed);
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
    open_bodies().push_back({id_, 0, -1});
    if (open_bodies().size() == 1) show(open_bodies().front());
}

BodyMeter::~BodyMeter() {
    std::lock_guard lock(g_open_mutex);
    std::erase_if(open_bodies(), [&](const OpenBody& b) { return b.id == id_; });
    if (g_current.load(std::memory_order_relaxed) != id_) return;
    if (open_bodies().empty())
        g_current.store(0, std::memory_order_relaxed);
    else
        show(open_bodies().front());
}

void BodyMeter::set_length(std::int64_t length) {
    std::lock_guard lock(g_open_mutex);
    if (OpenBody* body = find_open(id_)) body->length = length;
    if (g_current.load(std::memory_order_relaxed) == id_)
        g_length.store(length, std::memory_order_relaxed);
}

void BodyMeter::add(std::size_t bytes) {
    g_received_total.fetch_add(bytes, std::memory_order_relaxed);
    std::lock_guard lock(g_open_mutex);
    if (OpenBody* body = find_open(id_)) body->received += bytes;
    if (g_current.load(std::memory_order_relaxed) == id_)
        g_received.fetch_add(bytes, std::memory_order_relaxed);
}

} // namespace plat::net
