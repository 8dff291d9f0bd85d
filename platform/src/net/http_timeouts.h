// How long an HTTP transfer waits for a connection and for data.
#pragma once

namespace plat::net {

struct HttpTimeouts {
    long connect_ms;
    long receive_ms;
};

// Process-wide defaults: set_http_timeouts if called, else TLG_CONNECT_TIMEOUT_MS and
// TLG_RECEIVE_TIMEOUT_MS from the environment, else 60 seconds each.
HttpTimeouts default_http_timeouts();
void set_default_connect_timeout(long ms);
void set_default_receive_timeout(long ms);

} // namespace plat::net
