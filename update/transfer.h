// One blocking HTTP GET of one object, direct or through the configured proxy, publishing its
// progress as it reads: into the caller's buffer (the manifest, the signature file, the
// run-time installer), or streamed piece by piece into a sink (the files of a release).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "update/shared_text.h"
#include "win32/base.h"

// The user agent of every request the updater makes.
constexpr const char* kTransferAgent = "TovoHTTP 1.0";
// The buffer of a body held in memory: a manifest (or its signature file) may be one byte
// shorter than this.
constexpr int kLargestBody = 30720000;

constexpr int kHttpOk = 200;
constexpr int kHttpPartialContent = 206;
constexpr int kHttpTooManyRequests = 429;
constexpr int kHttpServiceUnavailable = 503;

// What the server answered besides the body.
struct TransferReply {
    int iStatus = 0;          // the final response's HTTP status; 0 when none came
    std::string strValidator; // its ETag, else its Last-Modified; empty when neither
    bool bObject = false;     // its body was the object, or exactly the rest asked for
    // The pause a busy server (429, 503) asked for, as it sent it; empty when none.
    std::string strRetryAfter;
    // Why no whole answer came: the failing call's error code (GetLastError); 0 when the
    // transfer did not fail on the way (an answer came, or the user stopped the run).
    DWORD dwError = 0;
};

// Where the bytes of a streamed body go. Begin comes once, when the response's body starts:
// from is the offset in the object of the first byte that follows (the asked-for offset when
// the server sends only the rest, else 0: the whole object comes again), reply what the
// server answered. Take then gets the
// body's bytes in order, in pieces of at most kStreamPiece bytes. Either may refuse (a write
// that fails), which ends the transfer as failed.
class BodySink {
public:
    virtual ~BodySink() = default;
    virtual bool Begin(std::int64_t from, const TransferReply& reply) = 0;
    virtual bool Take(const char* data, std::size_t length) = 0;
};

// What a streamed transfer asks for and how far it lets the body run.
struct BodyRange {
    // The first byte wanted; above 0, the request asks for the rest of the object only, and
    // only while its validator is still strValidator (Range with If-Range).
    std::int64_t iFrom = 0;
    std::string strValidator; // an ETag or a Last-Modified date, as the server sent it
    // A body that runs past this many bytes of the object is stopped at once: it cannot be
    // the object wanted.
    std::int64_t iLimit = 0;
};

// The fixed buffer through which a streamed body passes on its way to the sink.
constexpr std::size_t kStreamPiece = 64 * 1024;

struct TransferRequest {
    std::string strServer; // host name or dotted address, optionally ":port"
    int bSecure = 0;       // non-zero: https, the server's certificate checked
    int bUseProxy = 0;
    std::string strProxyAddress;
    std::string strProxyUser; // empty: no proxy credentials are given
    std::string strProxyPassword;
    int iProxyPort = 0;
    std::string strObject;               // object path as it goes to the request call
    SharedText* pProgressText = nullptr; // receives "received:displayTotal" before every read
    // When set and no longer 0, no request is sent and a body being read is left at once, as
    // a failed transfer: the user has stopped the run.
    const std::atomic<int>* pStopFlag = nullptr;
    // A second flag to the same effect, for a try made ahead of the run: the run has halted
    // the tries it had asked for.
    const std::atomic<int>* pHaltFlag = nullptr;

    bool StopAsked() const {
        return (pStopFlag && pStopFlag->load() != 0) || (pHaltFlag && pHaltFlag->load() != 0);
    }

    // Fetches strObject from strServer into buffer: the body from the first byte on and a zero
    // byte behind it. 1 when the whole body arrived and fits (capacity - 1 bytes at most), with
    // receivedSize its length, whatever the HTTP status (reply says what the server answered);
    // 0 when the request cannot be made or sent, a read fails (connection lost, body stalled)
    // or the body does not fit. On 0, receivedSize is 0 and nothing was stored past the
    // buffer's capacity. displayTotal only goes into the progress text. The calling thread's
    // window messages are dispatched before every read.
    int Transfer(const char* agent, char* buffer, int capacity, int displayTotal, int& receivedSize,
                 TransferReply& reply) const;
    // The same without the status, for a caller that judges the body alone.
    int Transfer(const char* agent, char* buffer, int capacity, int displayTotal,
                 int& receivedSize) const;

    // Fetches range of strObject into sink, reading 100 bytes at a time as Transfer does.
    // 1 when the server answered with the object (200, or 206 with exactly the rest asked
    // for) and the body arrived to its end within range.iLimit; 0 otherwise: the request
    // failed, another status came (reply says which), a read failed, the body ran past the
    // limit or the sink refused a piece. The progress text counts the object's bytes,
    // those before the offset included.
    int Stream(const char* agent, const BodyRange& range, BodySink& sink, int displayTotal,
               TransferReply& reply) const;
};
