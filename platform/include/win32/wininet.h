// The WinINet HTTP client: an Internet session, a connection to one server, GET requests whose
// body is pulled with InternetReadFile. Blocking calls only.
#pragma once

#include "win32/base.h"

struct InternetObject;
using HINTERNET = InternetObject*;
using INTERNET_PORT = WORD;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG =
    0; // the system's proxy settings (http_proxy, no_proxy)
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0; // the service's default port
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;

constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr DWORD INTERNET_FLAG_EXISTING_CONNECT = 0x20000000;
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
// The request goes over TLS: the server's certificate and name are checked against the
// system's trust store, and a redirect may only lead to another https:// URL.
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;

// Options. The two time-outs are milliseconds (a DWORD); set on a null handle they change the
// process-wide defaults, which start from TLG_CONNECT_TIMEOUT_MS and TLG_RECEIVE_TIMEOUT_MS in
// the environment, else 60 seconds each. The receive time-out holds for every request, also one
// that goes out on a connection kept open from an earlier one.
constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
constexpr DWORD INTERNET_OPTION_PROXY = 38;
constexpr DWORD INTERNET_OPTION_PROXY_USERNAME = 43;
constexpr DWORD INTERNET_OPTION_PROXY_PASSWORD = 44;

// The layer's own options, beyond WinINet's, set the same way: a floor under the rate of a
// transfer. A server that delivers fewer than TLG_INTERNET_OPTION_MIN_RATE bytes a second
// (0: no floor) on average over a window of TLG_INTERNET_OPTION_RATE_WINDOW milliseconds fails
// the transfer as a time-out does. The defaults start from TLG_MIN_TRANSFER_RATE and
// TLG_TRANSFER_RATE_WINDOW_MS in the environment, else 100 bytes a second over a minute.
constexpr DWORD TLG_INTERNET_OPTION_MIN_RATE = 0x7F000001;
constexpr DWORD TLG_INTERNET_OPTION_RATE_WINDOW = 0x7F000002;

struct INTERNET_PROXY_INFO {
    DWORD dwAccessType;
    LPCSTR lpszProxy;       // "host:port"
    LPCSTR lpszProxyBypass; // host names that go direct, separated by blanks, commas or ";"
};

constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_INVALID_OPTION = 12009;
constexpr DWORD ERROR_INTERNET_BAD_OPTION_LENGTH = 12010;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;
constexpr DWORD ERROR_INTERNET_PROXY_SERVER_UNREACHABLE = 12165;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass,
                        DWORD flags);
BOOL InternetSetOptionA(HINTERNET internet, DWORD option, LPVOID buffer, DWORD bufferLength);
// The server is a host name or dotted address, optionally with ":port".
HINTERNET InternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT serverPort,
                           LPCSTR userName, LPCSTR password, DWORD service, DWORD flags,
                           DWORD_PTR context);
// The object path goes to the server percent-encoded where HTTP needs it: blanks, "%", "\",
// "?", "#" and bytes outside ASCII (Windows-1250 text, sent as UTF-8).
HINTERNET HttpOpenRequestA(HINTERNET connect, LPCSTR verb, LPCSTR objectName, LPCSTR version,
                           LPCSTR referrer, LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context);
// Sends the request and waits for the response; redirects are followed.
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength);
// Reads up to bytesToRead bytes of the body, waiting until that many have arrived or the body
// ends; TRUE with 0 bytes read at its end. A body that stops arriving for the receive time-out,
// or a connection lost before the body is complete, fails the read.
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead);
BOOL InternetCloseHandle(HINTERNET internet);

// What HttpQueryInfoA asks for: one of the kinds, optionally with HTTP_QUERY_FLAG_NUMBER.
constexpr DWORD HTTP_QUERY_LAST_MODIFIED = 11;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_ETAG = 54;
constexpr DWORD HTTP_QUERY_CUSTOM = 65535; // the header whose name the buffer holds on entry
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;

// A fact of the final response of a sent request (after redirects): its status code, or the
// value of a header. With HTTP_QUERY_FLAG_NUMBER the value is stored as a DWORD (the buffer
// must hold one); else as zero-terminated text, *bufferLength then the text's length without
// the zero. A buffer too small fails with ERROR_INSUFFICIENT_BUFFER and *bufferLength the bytes
// needed, zero included; a header the response lacks fails with ERROR_HTTP_HEADER_NOT_FOUND.
// index, when given, must point to 0: only a header's first occurrence is read.
BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength,
                    LPDWORD index);

// Whether the machine has a way out: a route through an interface other than loopback
// (*flags gets INTERNET_CONNECTION_LAN then, else 0). It says nothing of whether a server
// answers; reserved must be 0.
constexpr DWORD INTERNET_CONNECTION_LAN = 0x02;
BOOL InternetGetConnectedState(LPDWORD flags, DWORD reserved);
