// How long an HTTP transfer waits for a connection and for data, and the least rate at which
// it takes a body.
#pragma once

namespace plat::net {

struct HttpTimeouts {
    long connect_ms = 60000;
    long receive_ms = 60000;
    // Bytes a second the server must deliver on average over each window; 0: no floor.
    long min_rate = 100;
    long rate_window_ms = 60000;
};

// Process-wide defaults: the value a set_default_ call gave, else the environment's
// TLG_CONNECT_TIMEOUT_MS, TLG_RECEIVE_TIMEOUT_MS, TLG_MIN_TRANSFER_RATE and
// TLG_TRANSFER_RATE_WINDOW_MS, else the values above.
HttpTimeouts default_http_timeouts();
void set_default_connect_timeout(long ms);
void set_default_receive_timeout(long ms);
void set_default_min_rate(long bytes_per_second);
void set_default_rate_window(long ms);

} // namespace plat::net
