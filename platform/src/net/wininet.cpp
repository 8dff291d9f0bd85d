// The WinINet surface over plat::net::HttpTransfer. Handles are checked against the set of
// open ones, so a stale or foreign handle fails with ERROR_INVALID_HANDLE instead of being
// used. Each handle keeps its own copy of what it was opened with: closing a parent before its
// children leaves the children working.
#include "win32/wininet.h"

#include "win32/user.h"

#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include "net/http_timeouts.h"
#include "net/http_transfer.h"
#include "net/network_route.h"
#include "net/object_path.h"

// The tag that open_as compares before it casts a handle to its real type.
enum class InternetKind { session, connection, request };

// An HINTERNET is a pointer to one of these. The destructor is virtual because InternetCloseHandle
// deletes through this base, which must still destroy the strings and the transfer of the derived
// object.
struct InternetObject {
    explicit InternetObject(InternetKind k) : kind(k) {}
    virtual ~InternetObject() = default;
    InternetKind kind;
    // The thread that remembers it as open (see is_open), kManyThreads when more than one does,
    // 0 when none does; guarded by open_mutex.
    DWORD cached_by = 0;
};

namespace {

using plat::net::HttpError;

// Time-outs and the rate floor set on a session; those left unset take the process-wide
// defaults when a request is opened.
struct SessionLimits {
    std::optional<long> connect_ms;
    std::optional<long> receive_ms;
    std::optional<long> min_rate;
    std::optional<long> rate_window_ms;
};

// Copied whole from session to connection in InternetConnectA and spread into the request's
// options in HttpOpenRequestA. A change to a session therefore reaches only connections opened
// after it.
struct SessionSettings {
    std::string agent;
    plat::net::ProxyMode proxy_mode = plat::net::ProxyMode::system;
    std::string proxy;
    std::string proxy_bypass;
    SessionLimits limits;
};

// Set on a connection, these are copied into each request opened from it later; set on a request,
// they count for that request alone. HttpSendRequestA uses them only when a non-empty user was
// given, so a password by itself has no effect.
struct ProxyCredentials {
    bool user_set = false;
    std::string user;
    std::string password;
};

struct Session : InternetObject {
    Session() : InternetObject(InternetKind::session) {}
    SessionSettings settings;
};

struct Connection : InternetObject {
    Connection() : InternetObject(InternetKind::connection) {}
    SessionSettings settings;
    std::string server; // host[:port]
    ProxyCredentials credentials;
};

struct Request : InternetObject {
    Request() : InternetObject(InternetKind::request) {}
    plat::net::HttpRequestOptions options;
    ProxyCredentials credentials;
    // Becomes true on the first send, even one that fails. Reading and querying need it true;
    // sending and setting credentials need it false.
    bool sent = false;
    // Declared after options and so destroyed before it, while the options passed to start still
    // exist.
    plat::net::HttpTransfer transfer;
};

// Guards the set of open handles and the cached_by field of each object in it.
std::mutex open_mutex;
// A function-local static is built on first use, so a handle opened during another unit's static
// initialization finds the set ready.
std::unordered_set<InternetObject*>& open_handles() {
    static std::unordered_set<InternetObject*> handles;
    return handles;
}

// Ownership passes from the unique_ptr to the set of open handles: from here on the object lives
// until InternetCloseHandle removes and deletes it.
HINTERNET keep_open(std::unique_ptr<InternetObject> object) {
    std::lock_guard lock(open_mutex);
    InternetObject* handle = object.release();
    open_handles().insert(handle);
    return handle;
}

// A thread remembers the last handle it found open and the epoch it found it in, so the read
// loop, which asks about the same handle every 100 bytes, skips the lookup. Closing a handle
// that another thread remembers moves the epoch on, which makes every thread look again; a
// thread forgets a handle it closes itself. So the transfers of many threads at once, each
// closing its own handles, do not make each other's reads take the lock.
constexpr DWORD kManyThreads = ~DWORD{0};
std::atomic<unsigned long> close_epoch{0};
// Only compared by address, not dereferenced, since another thread may already have deleted the
// object.
thread_local InternetObject* checked_handle = nullptr;
thread_local unsigned long checked_epoch = 0;

bool is_open(HINTERNET handle) {
    if (!handle) return false;
    // Read before the lookup, not after. If a close moves the epoch on in between, the older value
    // is the one remembered, and the next call looks in the set again instead of trusting an
    // outdated answer.
    const unsigned long epoch = close_epoch.load(std::memory_order_acquire);
    // Say thread A remembers a handle at epoch 5 and thread B closes it. B finds A in cached_by
    // and moves the epoch to 6, so A's next check fails here, takes the lock and no longer finds
    // the handle.
    if (handle == checked_handle && epoch == checked_epoch) return true;
    std::lock_guard lock(open_mutex);
    if (!open_handles().count(handle)) return false;
    const DWORD me = GetCurrentThreadId();
    // The mark is not taken back when a thread goes on to another handle, so it may name a thread
    // that has since forgotten this one. That costs at most a needless epoch step on closing; a
    // missing mark would let a stale handle pass.
    if (handle->cached_by == 0)
        handle->cached_by = me;
    else if (handle->cached_by != me)
        handle->cached_by = kManyThreads;
    checked_handle = handle;
    checked_epoch = epoch;
    return true;
}

// Sets the last error itself, so callers just return their failure value on null. Openness is
// tested first because reading kind from a closed handle would touch freed memory, and the kind
// test is what makes the static_cast valid.
template <typename T> T* open_as(HINTERNET handle, InternetKind kind) {
    if (!is_open(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (handle->kind != kind) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    return static_cast<T*>(handle);
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The switch has no default label, so compilers can warn when an HttpError is added without a
// case; the return after it covers values outside the enumeration.
DWORD wininet_error(HttpError error) {
    switch (error) {
    case HttpError::none:
        return ERROR_SUCCESS;
    case HttpError::name_not_resolved:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case HttpError::proxy_unreachable:
        return ERROR_INTERNET_PROXY_SERVER_UNREACHABLE;
    case HttpError::cannot_connect:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case HttpError::timeout:
        return ERROR_INTERNET_TIMEOUT;
    case HttpError::connection_lost:
        return ERROR_INTERNET_CONNECTION_RESET;
    case HttpError::invalid_response:
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case HttpError::redirect_failed:
        return ERROR_HTTP_REDIRECT_FAILED;
    case HttpError::invalid_url:
        return ERROR_INTERNET_INVALID_URL;
    case HttpError::untrusted_server:
        return ERROR_INTERNET_INVALID_CA;
    case HttpError::secure_channel_failed:
        return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case HttpError::failed:
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
    return ERROR_INTERNET_INTERNAL_ERROR;
}

// Text of an option buffer: its length in characters, or up to a zero byte within it.
std::string option_text(LPVOID buffer, DWORD length) {
    const char* text = static_cast<const char*>(buffer);
    // memchr stops at the given length, so the buffer needs no terminator: "abc" with length 3 and
    // "abc" plus its zero byte with length 4 both give three characters.
    const void* zero = std::memchr(text, '\0', length);
    return std::string(text, zero ? static_cast<const char*>(zero) - text : length);
}

// The options that set a limit: a DWORD of at least `least`, on a session or, on a null
// handle, as the process-wide default.
struct LimitOption {
    DWORD option;
    DWORD least;
    // A member pointer lets set_limit write whichever field the table row names, so a new limit
    // needs a row here and a line in request_limits but no code of its own in set_limit.
    std::optional<long> SessionLimits::*field;
    void (*set_default)(long);
};
constexpr LimitOption kLimitOptions[] = {
    {INTERNET_OPTION_CONNECT_TIMEOUT, 1, &SessionLimits::connect_ms,
     plat::net::set_default_connect_timeout},
    {INTERNET_OPTION_RECEIVE_TIMEOUT, 1, &SessionLimits::receive_ms,
     plat::net::set_default_receive_timeout},
    {TLG_INTERNET_OPTION_MIN_RATE, 0, &SessionLimits::min_rate, plat::net::set_default_min_rate},
    {TLG_INTERNET_OPTION_RATE_WINDOW, 1, &SessionLimits::rate_window_ms,
     plat::net::set_default_rate_window},
};

// Null tells InternetSetOptionA that the option is not a limit and belongs to its switch.
const LimitOption* limit_option(DWORD option) {
    for (const LimitOption& limit : kLimitOptions)
        if (limit.option == option) return &limit;
    return nullptr;
}

BOOL set_limit(HINTERNET internet, const LimitOption& limit, LPVOID buffer, DWORD length) {
    if (length < sizeof(DWORD)) return fail(ERROR_INTERNET_BAD_OPTION_LENGTH);
    DWORD value;
    // Copied bytewise because the caller's buffer need not be aligned for a DWORD.
    std::memcpy(&value, buffer, sizeof value);
    if (value < limit.least) return fail(ERROR_INVALID_PARAMETER);
    // A null handle means the process-wide default. Requests already opened do not see the change,
    // as request_limits has read the defaults for them by then.
    if (!internet) {
        limit.set_default(static_cast<long>(value));
        return TRUE;
    }
    auto* session = open_as<Session>(internet, InternetKind::session);
    if (!session) return FALSE;
    // Connections opened earlier keep the limits they copied from the session.
    session->settings.limits.*limit.field = static_cast<long>(value);
    return TRUE;
}

// The request's limits: the session's where it set them, else the process-wide defaults.
plat::net::HttpTimeouts request_limits(const SessionLimits& session) {
    plat::net::HttpTimeouts limits = plat::net::default_http_timeouts();
    limits.connect_ms = session.connect_ms.value_or(limits.connect_ms);
    limits.receive_ms = session.receive_ms.value_or(limits.receive_ms);
    // value_or asks whether the session set a value, not whether it is nonzero, so a session's
    // rate of 0 overrides a nonzero default.
    limits.min_rate = session.min_rate.value_or(limits.min_rate);
    limits.rate_window_ms = session.rate_window_ms.value_or(limits.rate_window_ms);
    return limits;
}

// Each failing path returns before the first assignment, so a refused call leaves the session's
// proxy settings as they were. The system and direct modes leave the old proxy strings in place;
// proxy_mode is what tells whether they count.
BOOL set_proxy(HINTERNET internet, LPVOID buffer, DWORD length) {
    auto* session = open_as<Session>(internet, InternetKind::session);
    if (!session) return FALSE;
    if (length < sizeof(INTERNET_PROXY_INFO)) return fail(ERROR_INTERNET_BAD_OPTION_LENGTH);
    const auto* info = static_cast<const INTERNET_PROXY_INFO*>(buffer);
    SessionSettings& s = session->settings;
    switch (info->dwAccessType) {
    case INTERNET_OPEN_TYPE_PRECONFIG:
        s.proxy_mode = plat::net::ProxyMode::system;
        break;
    case INTERNET_OPEN_TYPE_DIRECT:
        s.proxy_mode = plat::net::ProxyMode::direct;
        break;
    case INTERNET_OPEN_TYPE_PROXY:
        if (!info->lpszProxy || !*info->lpszProxy) return fail(ERROR_INVALID_PARAMETER);
        s.proxy_mode = plat::net::ProxyMode::named;
        s.proxy = info->lpszProxy;
        s.proxy_bypass = info->lpszProxyBypass ? info->lpszProxyBypass : "";
        break;
    default:
        return fail(ERROR_INVALID_PARAMETER);
    }
    return TRUE;
}

BOOL set_credential(HINTERNET internet, DWORD option, LPVOID buffer, DWORD length) {
    ProxyCredentials* credentials = nullptr;
    if (!is_open(internet)) return fail(ERROR_INVALID_HANDLE);
    // A connection takes credentials at any time, for its later requests. A request takes them
    // only until it is sent, because HttpSendRequestA copies them into the options once; a session
    // is refused.
    if (internet->kind == InternetKind::connection)
        credentials = &static_cast<Connection*>(internet)->credentials;
    else if (internet->kind == InternetKind::request && !static_cast<Request*>(internet)->sent)
        credentials = &static_cast<Request*>(internet)->credentials;
    else
        return fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    if (!buffer && length > 0) return fail(ERROR_INVALID_PARAMETER);
    std::string text = buffer ? option_text(buffer, length) : std::string();
    if (option == INTERNET_OPTION_PROXY_USERNAME) {
        // Stays true even when the text is empty, so setting an empty user leads HttpSendRequestA
        // to send no proxy credentials, whatever the connection supplied.
        credentials->user_set = true;
        credentials->user = std::move(text);
    } else {
        credentials->password = std::move(text);
    }
    return TRUE;
}

} // namespace

// The session stays in its unique_ptr until keep_open, so a refused access type or a missing proxy
// name frees it on return. The last parameter, the flags, is ignored.
HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD) {
    auto session = std::make_unique<Session>();
    SessionSettings& s = session->settings;
    s.agent = agent ? agent : "";
    switch (accessType) {
    case INTERNET_OPEN_TYPE_PRECONFIG:
        s.proxy_mode = plat::net::ProxyMode::system;
        break;
    case INTERNET_OPEN_TYPE_DIRECT:
        s.proxy_mode = plat::net::ProxyMode::direct;
        break;
    case INTERNET_OPEN_TYPE_PROXY:
        if (!proxy || !*proxy) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        s.proxy_mode = plat::net::ProxyMode::named;
        s.proxy = proxy;
        s.proxy_bypass = proxyBypass ? proxyBypass : "";
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return keep_open(std::move(session));
}

BOOL InternetSetOptionA(HINTERNET internet, DWORD option, LPVOID buffer, DWORD bufferLength) {
    // The two credential options may come with a null buffer, which clears the stored text; the
    // others read the buffer, so null is stopped here before set_limit or set_proxy would use it.
    if (!buffer && option != INTERNET_OPTION_PROXY_USERNAME &&
        option != INTERNET_OPTION_PROXY_PASSWORD)
        return fail(ERROR_INVALID_PARAMETER);
    // Limits are tried before the switch since they alone accept a null handle.
    if (const LimitOption* limit = limit_option(option))
        return set_limit(internet, *limit, buffer, bufferLength);
    switch (option) {
    case INTERNET_OPTION_PROXY:
        return set_proxy(internet, buffer, bufferLength);
    case INTERNET_OPTION_PROXY_USERNAME:
    case INTERNET_OPTION_PROXY_PASSWORD:
        return set_credential(internet, option, buffer, bufferLength);
    default:
        return fail(ERROR_INTERNET_INVALID_OPTION);
    }
}

HINTERNET InternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT serverPort, LPCSTR,
                           LPCSTR, DWORD service, DWORD, DWORD_PTR) {
    auto* session = open_as<Session>(internet, InternetKind::session);
    if (!session) return nullptr;
    if (service != INTERNET_SERVICE_HTTP || !serverName || !*serverName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto connection = std::make_unique<Connection>();
    connection->settings = session->settings;
    connection->server = serverName;
    // "host" with port 8080 becomes "host:8080", and with 443 "host:443". Port 80 and the
    // invalid-port value add nothing, and a name that already contains a colon keeps its own port.
    if (serverPort != INTERNET_INVALID_PORT_NUMBER && serverPort != INTERNET_DEFAULT_HTTP_PORT &&
        connection->server.find(':') == std::string::npos)
        connection->server.append(":").append(std::to_string(serverPort));
    return keep_open(std::move(connection));
}

HINTERNET HttpOpenRequestA(HINTERNET connect, LPCSTR verb, LPCSTR objectName, LPCSTR,
                           LPCSTR referrer, LPCSTR*, DWORD flags, DWORD_PTR) {
    auto* connection = open_as<Connection>(connect, InternetKind::connection);
    if (!connection) return nullptr;
    // A null verb stands for GET. The comparison is case-sensitive, so "get" is refused.
    if (verb && std::strcmp(verb, "GET") != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto request = std::make_unique<Request>();
    const SessionSettings& s = connection->settings;
    plat::net::HttpRequestOptions& options = request->options;
    options.url = (flags & INTERNET_FLAG_SECURE) ? "https://" : "http://";
    options.url.append(connection->server)
        .append(plat::net::request_target(objectName ? objectName : ""));
    options.user_agent = s.agent;
    options.referrer = referrer ? referrer : "";
    options.proxy_mode = s.proxy_mode;
    options.proxy = s.proxy;
    options.proxy_bypass = s.proxy_bypass;
    // The limits are settled now, not on sending: a default changed between opening and sending
    // does not affect this request.
    options.timeouts = request_limits(s.limits);
    request->credentials = connection->credentials;
    return keep_open(std::move(request));
}

BOOL HttpSendRequestA(HINTERNET handle, LPCSTR headers, DWORD headersLength, LPVOID, DWORD) {
    auto* request = open_as<Request>(handle, InternetKind::request);
    if (!request) return FALSE;
    if (request->sent) return fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    // Set before anything can fail, so a request whose transfer did not start cannot be sent
    // again; the caller has to open a new one.
    request->sent = true;

    // Added headers: lines separated by CR LF or a lone LF; the length -1 means zero-terminated.
    if (headers) {
        std::string text = headersLength == static_cast<DWORD>(-1)
                               ? std::string(headers)
                               : std::string(headers, headersLength);
        // For "A: 1\r\nB: 2" the first newline is at 5, giving "A: 1" once the CR is dropped. The
        // search then starts at 6, finds no newline, takes "B: 2" up to the end at 10, and start
        // becomes 11, which ends the loop. Blank lines are dropped.
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t eol = text.find('\n', start);
            if (eol == std::string::npos) eol = text.size();
            std::string line = text.substr(start, eol - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) request->options.headers.push_back(line);
            start = eol + 1;
        }
    }
    plat::net::HttpRequestOptions& options = request->options;
    if (request->credentials.user_set && !request->credentials.user.empty()) {
        options.proxy_credentials = true;
        options.proxy_user = request->credentials.user;
        options.proxy_password = request->credentials.password;
    }

    const HttpError error = request->transfer.start(options);
    if (error != HttpError::none) return fail(wininet_error(error));
    return TRUE;
}

BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead) {
    // Checked first so that the count can be zeroed before the other tests; after a failure the
    // caller then sees 0 and not a leftover value.
    if (!bytesRead) return fail(ERROR_INVALID_PARAMETER);
    *bytesRead = 0;
    auto* request = open_as<Request>(file, InternetKind::request);
    if (!request) return FALSE;
    if (!request->sent) return fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    if (bytesToRead > 0 && !buffer) return fail(ERROR_INVALID_PARAMETER);
    const auto read = request->transfer.read(buffer, bytesToRead);
    if (!read.ok()) return fail(wininet_error(read.error));
    *bytesRead = static_cast<DWORD>(read.value);
    return TRUE;
}

namespace {

// The header name an information level stands for; empty for one that is no header.
std::string queried_header(DWORD kind, LPVOID buffer, DWORD length) {
    switch (kind) {
    case HTTP_QUERY_LAST_MODIFIED:
        return "Last-Modified";
    case HTTP_QUERY_ETAG:
        return "ETag";
    case HTTP_QUERY_CUSTOM:
        // For a custom query the caller's buffer holds the header name on entry and receives the
        // value on return. The name is copied out here, before the value overwrites it.
        return option_text(buffer, length);
    default:
        return std::string();
    }
}

// On a short buffer nothing is written to it, and the length tells the caller how much to provide
// for a second call.
BOOL store_number(DWORD value, LPVOID buffer, LPDWORD length) {
    if (*length < sizeof value) {
        *length = sizeof value;
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, &value, sizeof value);
    *length = sizeof value;
    return TRUE;
}

BOOL store_text(const std::string& text, LPVOID buffer, LPDWORD length) {
    // The length means two things: the size needed with the zero byte on failure, the text without
    // it on success. For "404" a buffer of 3 fails and reports 4; a buffer of 4 succeeds and
    // reports 3.
    if (*length < text.size() + 1) {
        *length = static_cast<DWORD>(text.size() + 1);
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<DWORD>(text.size());
    return TRUE;
}

} // namespace

BOOL HttpQueryInfoA(HINTERNET handle, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength,
                    LPDWORD index) {
    auto* request = open_as<Request>(handle, InternetKind::request);
    if (!request) return FALSE;
    if (!request->sent) return fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    // A null buffer is accepted with length 0, which is how a caller asks for the size needed. A
    // nonzero index would ask for a later header of the same name, which is not supported.
    if (!bufferLength || (!buffer && *bufferLength > 0) || (index && *index != 0))
        return fail(ERROR_INVALID_PARAMETER);
    // Only the number flag is taken off. Other modifier bits stay in kind, match no case in
    // queried_header and end in ERROR_INVALID_PARAMETER.
    const DWORD kind = infoLevel & ~HTTP_QUERY_FLAG_NUMBER;
    const bool number = (infoLevel & HTTP_QUERY_FLAG_NUMBER) != 0;
    std::string text;
    if (kind == HTTP_QUERY_STATUS_CODE) {
        const long status = request->transfer.status();
        if (status <= 0) return fail(ERROR_HTTP_HEADER_NOT_FOUND);
        text = std::to_string(status);
    } else {
        const std::string name = queried_header(kind, buffer, *bufferLength);
        if (name.empty()) return fail(ERROR_INVALID_PARAMETER);
        std::optional<std::string> found = request->transfer.header(name);
        if (!found) return fail(ERROR_HTTP_HEADER_NOT_FOUND);
        text = std::move(*found);
    }
    if (!number) return store_text(text, buffer, bufferLength);
    DWORD value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits a DWORD: "404" gives 404, while an empty text, "12
    // KB", a date or 4294967296 fails.
    if (error != std::errc() || end != text.data() + text.size())
        return fail(ERROR_HTTP_INVALID_SERVER_RESPONSE);
    return store_number(value, buffer, bufferLength);
}

BOOL InternetCloseHandle(HINTERNET internet) {
    {
        std::lock_guard lock(open_mutex);
        // The erase decides who owns the deletion: of two closes of one handle, the second finds
        // nothing to erase and fails instead of deleting again.
        if (!internet || open_handles().erase(internet) == 0) return fail(ERROR_INVALID_HANDLE);
        if (internet->cached_by != 0 && internet->cached_by != GetCurrentThreadId())
            close_epoch.fetch_add(1, std::memory_order_acq_rel);
        // The epoch does not move when this thread alone remembered the handle, so its own memory
        // has to be cleared; otherwise its next is_open would accept the deleted object.
        if (checked_handle == internet) checked_handle = nullptr;
    }
    // Deleted after the lock is released, so tearing down a request's transfer does not hold up
    // handle checks on other threads.
    delete internet;
    return TRUE;
}

BOOL InternetGetConnectedState(LPDWORD flags, DWORD reserved) {
    // A nonzero reserved argument gives "not connected" without asking for the route.
    const bool connected = reserved == 0 && plat::net::has_outside_route();
    if (flags) *flags = connected ? INTERNET_CONNECTION_LAN : 0;
    return connected ? TRUE : FALSE;
}
