// One HTTP GET driven by the curl multi interface, its body pulled by the caller in pieces of
// any size through a small staging buffer. The transfer pauses while the buffer is full, so a
// slow reader holds the server back instead of piling the body up in memory.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/http_timeouts.h"
#include "outcome.h"

namespace plat::net {

enum class HttpError {
    none,
    name_not_resolved,
    proxy_unreachable, // the proxy's name or port leads nowhere
    cannot_connect,
    timeout,
    connection_lost,  // closed or reset before the body was complete
    invalid_response, // nothing or garbage came back
    redirect_failed,  // too many, or to a scheme the request may not take
    invalid_url,
    untrusted_server,      // a certificate the trust store does not vouch for, or another name
    secure_channel_failed, // no TLS session could be set up
    failed,
};

enum class ProxyMode {
    system, // http_proxy and no_proxy from the environment
    direct,
    named, // the proxy and bypass list below; the environment is not consulted
};

struct HttpRequestOptions {
    std::string url;
    std::string user_agent;
    std::string referrer;
    std::vector<std::string> headers; // "Name: value"
    ProxyMode proxy_mode = ProxyMode::system;
    std::string proxy;        // host:port
    std::string proxy_bypass; // comma-separated host names
    bool proxy_credentials = false;
    std::string proxy_user;
    std::string proxy_password;
    HttpTimeouts timeouts;
};

class HttpTransfer {
public:
    HttpTransfer();
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Starts the request and waits until the response's body begins or the transfer ends;
    // HttpError::none when it began or ended well, else why it failed.
    HttpError start(const HttpRequestOptions& options);

    // Copies up to length body bytes into buffer, waiting until that many have arrived or the
    // body ends. The number copied (0 at the end of the body), or the reason it failed. Bytes
    // that arrived before a failure are delivered first; the next read reports the failure.
    Outcome<std::size_t, HttpError> read(void* buffer, std::size_t length);

    // The status of the final response (after redirects and proxy challenges) once start()
    // has succeeded; 0 when no response came.
    long status() const;

    // The value of the final response's header name (compared without regard to case), with
    // the blanks around it taken off; none when the response has no such header.
    std::optional<std::string> header(const std::string& name) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace plat::net
