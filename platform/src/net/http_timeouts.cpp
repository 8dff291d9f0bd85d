#include "net/http_timeouts.h"

#include <atomic>
#include <cstdlib>

namespace plat::net {
namespace {

constexpr long kDefaultMs = 60000;

// -1: not set by a call, so the environment decides.
std::atomic<long> connect_override{-1};
std::atomic<long> receive_override{-1};

long from_environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return kDefaultMs;
    char* end = nullptr;
    long ms = std::strtol(value, &end, 10);
    return (*end == '\0' && ms > 0) ? ms : kDefaultMs;
}

} // namespace

HttpTimeouts default_http_timeouts() {
    long connect = connect_override.load();
    long receive = receive_override.load();
    return {connect > 0 ? connect : from_environment("TLG_CONNECT_TIMEOUT_MS"),
            receive > 0 ? receive : from_environment("TLG_RECEIVE_TIMEOUT_MS")};
}

void set_default_connect_timeout(long ms) {
    connect_override = ms;
}
void set_default_receive_timeout(long ms) {
    receive_override = ms;
}

} // namespace plat::net
