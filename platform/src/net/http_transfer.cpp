#include "net/http_transfer.h"

#include "net/transfer_meter.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <curl/curl.h>
#include <mutex>
#include <optional>

namespace plat::net {
namespace {

using Clock = std::chrono::steady_clock;

// curl hands over at most this much per write call; the staging buffer holds two of them so a
// paused piece always fits once the reader has taken what was staged.
constexpr long kReceiveChunk = 64 * 1024;
constexpr std::size_t kStagingCapacity = 2 * kReceiveChunk;
constexpr long kMaxRedirects = 10;
constexpr int kPollSliceMs = 200;

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Open connections and resolved names outlive a transfer, as they do in WinINet: every transfer
// of the process draws on one cache, so the next request to the same server goes out on the
// connection the last one left open. The cache lives until the process ends.
class ConnectionCache {
public:
    ConnectionCache() : m_share(curl_share_init()) {
        if (!m_share) return;
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &ConnectionCache::lock);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &ConnectionCache::unlock);
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }

    CURLSH* share() const { return m_share; }

private:
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<ConnectionCache*>(self)->m_locks[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<ConnectionCache*>(self)->m_locks[data].unlock();
    }

    CURLSH* m_share;
    std::mutex m_locks[CURL_LOCK_DATA_LAST];
};

CURLSH* connection_cache() {
    static ConnectionCache* cache = new ConnectionCache; // never destroyed: see above
    return cache->share();
}

HttpError error_from_curl(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return HttpError::none;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpError::name_not_resolved;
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
        return HttpError::redirect_failed;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return HttpError::invalid_url;
    default:
        return HttpError::failed;
    }
}

} // namespace

struct HttpTransfer::State {
    CURL* easy = nullptr;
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

    long receive_timeout_ms = 60000;
    Clock::time_point last_activity;
    bool connected = false;

    // The body's progress for a progress display, from the request until the body is in.
    std::optional<BodyMeter> meter;

    ~State() {
        if (attached) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }

    std::size_t staged() const { return end - begin; }

    static std::size_t on_body(char* data, std::size_t, std::size_t length, void* self) {
        return static_cast<State*>(self)->stage(data, length);
    }

    static std::size_t on_header(char*, std::size_t, std::size_t length, void* self) {
        static_cast<State*>(self)->last_activity = Clock::now();
        return length;
    }

    std::size_t stage(const char* data, std::size_t length) {
        last_activity = Clock::now();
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
        return length;
    }

    // Lets curl work once and notes the end of the transfer.
    void drive() {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                done = true;
                result = error_from_curl(message->data.result);
                meter.reset();
            }
        }
        if (!connected) {
            curl_off_t connect_time = 0;
            curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connect_time);
            if (connect_time > 0) {
                connected = true;
                last_activity = Clock::now();
            }
        }
    }

    // Waits for data or the end; false when nothing arrived within the receive time-out
    // once connected (curl's own connect time-out covers the time before).
    bool wait_for_data() {
        int slice = kPollSliceMs;
        if (connected) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                last_activity + std::chrono::milliseconds(receive_timeout_ms) - Clock::now());
            if (left.count() < 0) return false;
            if (left.count() < slice) slice = static_cast<int>(left.count()) + 1;
        }
        int ready = 0;
        curl_multi_poll(multi, nullptr, 0, slice, &ready);
        return true;
    }

    void resume() {
        paused = false;
        curl_easy_pause(easy, CURLPAUSE_CONT); // may stage the held piece right away
    }

    void fail(HttpError error) {
        done = true;
        result = error;
        meter.reset();
        if (attached) {
            curl_multi_remove_handle(multi, easy);
            attached = false;
        }
    }
};

HttpTransfer::HttpTransfer() : m_state(std::make_unique<State>()) {}
HttpTransfer::~HttpTransfer() = default;

bool HttpTransfer::start(const HttpRequestOptions& options, HttpError& error) {
    global_init();
    State& s = *m_state;
    s.easy = curl_easy_init();
    s.multi = curl_multi_init();
    if (!s.easy || !s.multi) {
        s.fail(HttpError::failed);
        error = HttpError::failed;
        return false;
    }
    s.staging.resize(kStagingCapacity);
    s.receive_timeout_ms = options.timeouts.receive_ms;

    CURL* e = s.easy;
    if (CURLSH* share = connection_cache()) curl_easy_setopt(e, CURLOPT_SHARE, share);
    curl_easy_setopt(e, CURLOPT_URL, options.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveChunk);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.timeouts.connect_ms);
    curl_easy_setopt(e, CURLOPT_USERAGENT, options.user_agent.c_str());
    if (!options.referrer.empty()) curl_easy_setopt(e, CURLOPT_REFERER, options.referrer.c_str());
    for (const std::string& header : options.headers)
        s.headers = curl_slist_append(s.headers, header.c_str());
    if (s.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, s.headers);

    switch (options.proxy_mode) {
    case ProxyMode::system:
        break; // curl reads http_proxy and no_proxy itself
    case ProxyMode::direct:
        curl_easy_setopt(e, CURLOPT_PROXY, "");
        break;
    case ProxyMode::named:
        curl_easy_setopt(e, CURLOPT_PROXY, options.proxy.c_str());
        curl_easy_setopt(e, CURLOPT_NOPROXY, options.proxy_bypass.c_str());
        break;
    }
    if (options.proxy_credentials) {
        curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, options.proxy_user.c_str());
        curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, options.proxy_password.c_str());
        curl_easy_setopt(e, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    }

    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &State::on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &State::on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &s);

    if (curl_multi_add_handle(s.multi, e) != CURLM_OK) {
        s.fail(HttpError::failed);
        error = HttpError::failed;
        return false;
    }
    s.attached = true;
    s.last_activity = Clock::now();
    s.meter.emplace();

    // The response counts as there once its body begins or the transfer has ended; a transfer
    // that ended with nothing to show failed.
    for (;;) {
        s.drive();
        if (s.staged() > 0 || s.paused) {
            curl_off_t length = -1;
            curl_easy_getinfo(s.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (s.meter) s.meter->set_length(length);
            return true;
        }
        if (s.done) {
            if (s.result == HttpError::none) return true;
            error = s.result;
            return false;
        }
        if (!s.wait_for_data()) {
            s.fail(HttpError::timeout);
            error = HttpError::timeout;
            return false;
        }
    }
}

long HttpTransfer::read(void* buffer, std::size_t length, HttpError& error) {
    State& s = *m_state;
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
    if (copied == 0 && s.done && s.result != HttpError::none) {
        error = s.result;
        return -1;
    }
    return static_cast<long>(copied);
}

} // namespace plat::net
