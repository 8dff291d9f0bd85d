#include "net/http_transfer.h"

#include "net/curl_library.h"
#include "net/transfer_meter.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/socket.h>

#include "net/stall_watch.h"

namespace plat::net {
namespace {

using Clock = std::chrono::steady_clock;

// curl hands over at most this much per write call; the staging buffer holds two of them so a
// paused piece always fits once the reader has taken what was staged.
constexpr long kReceiveChunk = 64 * 1024;
constexpr std::size_t kStagingCapacity = 2 * kReceiveChunk;
constexpr long kMaxRedirects = 10;
constexpr std::chrono::milliseconds kPollSlice{200};
// Keep-alive probes after this many seconds of silence on a connection, then at this interval,
// so that a peer gone without a word is found out also on a connection that waits for reuse.
constexpr long kKeepAliveIdleSeconds = 30;
constexpr long kKeepAliveIntervalSeconds = 10;
// Idle connections kept for reuse, over all threads. They wait in one shared cache, which curl
// trims to the limit of the multi handle that returns a connection: by default four per
// transfer on it, so four for a thread that runs one transfer at a time, which closed the
// connections of transfers running on other threads at once. Room for each of a few dozen
// transfers at once to find its connection again.
constexpr long kCachedConnections = 64;

// The loaded library: called only once start() found it there.
const curl::Library& api() {
    return *curl::library();
}

// Open connections and resolved names outlive a transfer, as they do in WinINet: every transfer
// of the process draws on one cache, so the next request to the same server goes out on the
// connection the last one left open. The cache lives until the process ends.
class ConnectionCache {
public:
    ConnectionCache() : share_(api().share_init()) {
        if (!share_) return;
        api().share_setopt(share_, CURLSHOPT_LOCKFUNC, &ConnectionCache::lock);
        api().share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &ConnectionCache::unlock);
        api().share_setopt(share_, CURLSHOPT_USERDATA, this);
        api().share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        api().share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }

    CURLSH* share() const { return share_; }

private:
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<ConnectionCache*>(self)->locks_[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<ConnectionCache*>(self)->locks_[data].unlock();
    }

    CURLSH* share_;
    std::mutex locks_[CURL_LOCK_DATA_LAST];
};

CURLSH* connection_cache() {
    static ConnectionCache* cache = new ConnectionCache; // never destroyed: see above
    return cache->share();
}

// A multi handle costs a socket pair and a handful of system calls to make and to end, as much
// as the rest of a small file's transfer: the transfers of a thread take turns on one, kept for
// the thread's life (and for a transfer that outlives its thread). A transfer is driven on the
// thread that started it.
class MultiHandle {
public:
    MultiHandle() : multi_(api().multi_init()) {
        if (multi_) api().multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kCachedConnections);
    }
    ~MultiHandle() {
        if (multi_) api().multi_cleanup(multi_);
    }
    MultiHandle(const MultiHandle&) = delete;
    MultiHandle& operator=(const MultiHandle&) = delete;

    CURLM* get() const { return multi_; }

private:
    CURLM* multi_;
};

std::shared_ptr<MultiHandle> thread_multi() {
    thread_local const std::shared_ptr<MultiHandle> multi = std::make_shared<MultiHandle>();
    return multi;
}

HttpError error_from_curl(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return HttpError::none;
    case CURLE_COULDNT_RESOLVE_HOST:
        return HttpError::name_not_resolved;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpError::proxy_unreachable;
    case CURLE_COULDNT_CONNECT:
        return HttpError::cannot_connect;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError::timeout;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return HttpError::connection_lost;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        return HttpError::invalid_response;
    case CURLE_TOO_MANY_REDIRECTS:
    // Every request starts with a scheme the layer allows, so only a redirect can lead to one
    // it refuses (a secure request sent on to http://).
    case CURLE_UNSUPPORTED_PROTOCOL:
        return HttpError::redirect_failed;
    case CURLE_URL_MALFORMAT:
        return HttpError::invalid_url;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return HttpError::untrusted_server;
    case CURLE_SSL_CONNECT_ERROR:
        return HttpError::secure_channel_failed;
    default:
        return HttpError::failed;
    }
}

} // namespace

struct HttpTransfer::State {
    CURL* easy = nullptr;
    std::shared_ptr<MultiHandle> multi_handle;
    CURLM* multi = nullptr;
    curl_slist* headers = nullptr;
    bool attached = false;

    // Staged body bytes are staging[begin, end).
    std::vector<char> staging;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool paused = false;
    bool done = false;
    HttpError result = HttpError::none;

    StallWatch watch{HttpTimeouts{}};

    // The header lines of the response being received, without their line ends; a status
    // line starts them anew, so what is left at the body is the final response's.
    std::vector<std::string> response_headers;

    // The body's progress for a progress display, from the request until the body is in.
    std::optional<BodyMeter> meter;

    ~State() {
        if (!easy) return; // never started: nothing of curl's to give back
        if (attached) api().multi_remove_handle(multi, easy);
        api().easy_cleanup(easy);
        api().slist_free_all(headers);
    }

    std::size_t staged() const { return end - begin; }

    static std::size_t on_body(char* data, std::size_t, std::size_t length, void* self) {
        return static_cast<State*>(self)->stage(data, length);
    }

    static std::size_t on_header(char* data, std::size_t, std::size_t length, void* self) {
        static_cast<State*>(self)->keep_header(std::string_view(data, length));
        return length;
    }

    void keep_header(std::string_view line) {
        watch.received(line.size(), Clock::now());
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.starts_with("HTTP/"))
            response_headers.clear();
        else if (!line.empty())
            response_headers.emplace_back(line);
    }

    // Every socket of the transfer is made close-on-exec at its creation, so no program
    // started meanwhile inherits a connection to the server or the proxy.
    static curl_socket_t on_open_socket(void* self, curlsocktype, curl_sockaddr* address) {
        static_cast<State*>(self)->watch.connecting();
        return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    }

    // The connection is ready, new or kept from an earlier request, and the request goes out.
    static int on_request_ready(void* self, char*, char*, int, int) {
        static_cast<State*>(self)->watch.request_sent(Clock::now());
        return CURL_PREREQFUNC_OK;
    }

    std::size_t stage(const char* data, std::size_t length) {
        if (length > staging.size() - end) {
            // Move what is left to the front before deciding whether the piece fits.
            std::memmove(staging.data(), staging.data() + begin, staged());
            end -= begin;
            begin = 0;
        }
        if (length > staging.size() - end) {
            if (staged() > 0) {
                paused = true;
                return CURL_WRITEFUNC_PAUSE;
            }
            staging.resize(length); // a piece larger than curl promised: take it whole
        }
        std::memcpy(staging.data() + end, data, length);
        end += length;
        if (meter) meter->add(length);
        watch.received(length, Clock::now());
        return length;
    }

    // Lets curl work once and notes the ends of transfers: this one's, and those of the
    // thread's other transfers, which share the multi handle and its messages.
    void drive() {
        int running = 0;
        api().multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = api().multi_info_read(multi, &queued)) {
            State* ended = nullptr;
            if (message->msg != CURLMSG_DONE ||
                api().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &ended) != CURLE_OK ||
                !ended)
                continue;
            ended->done = true;
            ended->result = error_from_curl(message->data.result);
            ended->meter.reset();
        }
    }

    // Waits for data or the end; false when the server has stalled (see StallWatch; curl's own
    // connect time-out covers the making of a connection).
    bool wait_for_data() {
        const Clock::time_point now = Clock::now();
        if (watch.stalled(now)) return false;
        const auto wait = std::min(kPollSlice, watch.until_next_check(now));
        int ready = 0;
        api().multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), &ready);
        return true;
    }

    void resume() {
        paused = false;
        api().easy_pause(easy, CURLPAUSE_CONT); // may stage the held piece right away
    }

    void fail(HttpError error) {
        done = true;
        result = error;
        meter.reset();
        if (attached) {
            api().multi_remove_handle(multi, easy);
            attached = false;
        }
    }
};

HttpTransfer::HttpTransfer() : state_(std::make_unique<State>()) {}
HttpTransfer::~HttpTransfer() = default;

HttpError HttpTransfer::start(const HttpRequestOptions& options) {
    State& s = *state_;
    if (!curl::library()) {
        std::fprintf(stderr, "No HTTP: %s\n", curl::load_failure().c_str());
        s.fail(HttpError::failed);
        return HttpError::failed;
    }
    s.easy = api().easy_init();
    s.multi_handle = thread_multi();
    s.multi = s.multi_handle->get();
    if (!s.easy || !s.multi) {
        s.fail(HttpError::failed);
        return HttpError::failed;
    }
    s.staging.resize(kStagingCapacity);
    s.watch = StallWatch(options.timeouts);

    CURL* e = s.easy;
    api().easy_setopt(e, CURLOPT_PRIVATE, &s);
    if (CURLSH* share = connection_cache()) api().easy_setopt(e, CURLOPT_SHARE, share);
    api().easy_setopt(e, CURLOPT_URL, options.url.c_str());
    // A secure request stays secure: a redirect to a plain http:// URL is refused. The
    // certificate and the name in it are always checked against the system's trust store.
    const char* protocols = options.url.starts_with("https://") ? "https" : "http,https";
    api().easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
    api().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    api().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    api().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    api().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    api().easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    api().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    api().easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveChunk);
    api().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.timeouts.connect_ms);
    api().easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &State::on_open_socket);
    api().easy_setopt(e, CURLOPT_OPENSOCKETDATA, &s);
    api().easy_setopt(e, CURLOPT_PREREQFUNCTION, &State::on_request_ready);
    api().easy_setopt(e, CURLOPT_PREREQDATA, &s);
    api().easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
    api().easy_setopt(e, CURLOPT_TCP_KEEPIDLE, kKeepAliveIdleSeconds);
    api().easy_setopt(e, CURLOPT_TCP_KEEPINTVL, kKeepAliveIntervalSeconds);
    api().easy_setopt(e, CURLOPT_USERAGENT, options.user_agent.c_str());
    if (!options.referrer.empty()) api().easy_setopt(e, CURLOPT_REFERER, options.referrer.c_str());
    for (const std::string& header : options.headers)
        s.headers = api().slist_append(s.headers, header.c_str());
    if (s.headers) api().easy_setopt(e, CURLOPT_HTTPHEADER, s.headers);

    switch (options.proxy_mode) {
    case ProxyMode::system:
        break; // curl reads http_proxy and no_proxy itself
    case ProxyMode::direct:
        api().easy_setopt(e, CURLOPT_PROXY, "");
        break;
    case ProxyMode::named:
        api().easy_setopt(e, CURLOPT_PROXY, options.proxy.c_str());
        api().easy_setopt(e, CURLOPT_NOPROXY, options.proxy_bypass.c_str());
        break;
    }
    if (options.proxy_credentials) {
        api().easy_setopt(e, CURLOPT_PROXYUSERNAME, options.proxy_user.c_str());
        api().easy_setopt(e, CURLOPT_PROXYPASSWORD, options.proxy_password.c_str());
        api().easy_setopt(e, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    }

    api().easy_setopt(e, CURLOPT_WRITEFUNCTION, &State::on_body);
    api().easy_setopt(e, CURLOPT_WRITEDATA, &s);
    api().easy_setopt(e, CURLOPT_HEADERFUNCTION, &State::on_header);
    api().easy_setopt(e, CURLOPT_HEADERDATA, &s);

    if (api().multi_add_handle(s.multi, e) != CURLM_OK) {
        s.fail(HttpError::failed);
        return HttpError::failed;
    }
    s.attached = true;
    s.meter.emplace();

    // The response counts as there once its body begins or the transfer has ended; a transfer
    // that ended with nothing to show failed.
    for (;;) {
        s.drive();
        if (s.staged() > 0 || s.paused) {
            curl_off_t length = -1;
            api().easy_getinfo(s.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (s.meter) s.meter->set_length(length);
            return HttpError::none;
        }
        if (s.done) return s.result;
        if (!s.wait_for_data()) {
            s.fail(HttpError::timeout);
            return HttpError::timeout;
        }
    }
}

Outcome<std::size_t, HttpError> HttpTransfer::read(void* buffer, std::size_t length) {
    State& s = *state_;
    char* out = static_cast<char*>(buffer);
    std::size_t copied = 0;
    while (copied < length) {
        if (s.staged() > 0) {
            std::size_t n = std::min(length - copied, s.staged());
            std::memcpy(out + copied, s.staging.data() + s.begin, n);
            s.begin += n;
            copied += n;
            if (s.begin == s.end) s.begin = s.end = 0;
            continue;
        }
        if (s.paused) {
            s.resume();
            continue;
        }
        if (s.done) break;
        s.drive();
        if (s.staged() == 0 && !s.paused && !s.done && !s.wait_for_data())
            s.fail(HttpError::timeout);
    }
    if (copied == 0 && s.done && s.result != HttpError::none) return {0, s.result};
    return {copied, HttpError::none};
}

long HttpTransfer::status() const {
    const State& s = *state_;
    long code = 0;
    if (!s.easy || api().easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK) return 0;
    return code;
}

std::optional<std::string> HttpTransfer::header(const std::string& name) const {
    const auto same_letter = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    for (const std::string& line : state_->response_headers) {
        if (line.size() <= name.size() || line[name.size()] != ':' ||
            !std::equal(name.begin(), name.end(), line.begin(), same_letter))
            continue;
        const std::size_t first = line.find_first_not_of(" \t", name.size() + 1);
        const std::size_t last = line.find_last_not_of(" \t");
        if (first == std::string::npos) return std::string();
        return line.substr(first, last - first + 1);
    }
    return std::nullopt;
}

} // namespace plat::net
