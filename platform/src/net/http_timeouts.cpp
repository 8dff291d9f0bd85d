#include "net/http_timeouts.h"

#include <atomic>
#include <cstdlib>

namespace plat::net {
namespace {

// One process-wide default: a value set by a call, else one from the environment, else the
// built-in one. Values below least are refused wherever they come from.
class DefaultSetting {
public:
    DefaultSetting(const char* variable, long builtin, long least)
        : variable_(variable), builtin_(builtin), least_(least) {}

    long value() const {
        const long set = set_.load();
        return set >= least_ ? set : from_environment();
    }
    void set(long value) { set_ = value; }

private:
    long from_environment() const {
        const char* text = std::getenv(variable_);
        if (!text || !*text) return builtin_;
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        return (*end == '\0' && value >= least_) ? value : builtin_;
    }

    const char* variable_;
    long builtin_;
    long least_;
    std::atomic<long> set_{-1}; // -1: not set by a call
};

const HttpTimeouts kBuiltin;
DefaultSetting connect_timeout("TLG_CONNECT_TIMEOUT_MS", kBuiltin.connect_ms, 1);
DefaultSetting receive_timeout("TLG_RECEIVE_TIMEOUT_MS", kBuiltin.receive_ms, 1);
DefaultSetting min_rate("TLG_MIN_TRANSFER_RATE", kBuiltin.min_rate, 0);
DefaultSetting rate_window("TLG_TRANSFER_RATE_WINDOW_MS", kBuiltin.rate_window_ms, 1);

} // namespace

HttpTimeouts default_http_timeouts() {
    return {connect_timeout.value(), receive_timeout.value(), min_rate.value(),
            rate_window.value()};
}

void set_default_connect_timeout(long ms) {
    connect_timeout.set(ms);
}
void set_default_receive_timeout(long ms) {
    receive_timeout.set(ms);
}
void set_default_min_rate(long bytes_per_second) {
    min_rate.set(bytes_per_second);
}
void set_default_rate_window(long ms) {
    rate_window.set(ms);
}

} // namespace plat::net
