// One object asked for on a worker thread of its own while the run's thread asks for another:
// the signature file beside the manifest, so that a signed release costs no round trip more
// than an unsigned one. The body goes into a bounded buffer of its own, as the run's own
// request for it would; its progress text is the request's own, so the transfer bar keeps
// following the manifest. The run takes the answer when it comes to the object, and makes the
// request again itself, alone, when the early one got no answer (a proxy or server that
// refuses a second connection).
#pragma once

#include "update/shared_text.h"
#include "update/transfer.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class EarlyRequest {
public:
    // Starts the request for object as request goes (its server, proxy and stop flag), into a
    // buffer of capacity bytes: a body of capacity - 1 bytes at most. A stopped run sends it
    // not at all.
    EarlyRequest(const TransferRequest& request, std::string object, int capacity);
    // Halts the request first: see Halt.
    ~EarlyRequest();
    EarlyRequest(const EarlyRequest&) = delete;
    EarlyRequest& operator=(const EarlyRequest&) = delete;

    // Waits for the early request's end. When it got no answer, or a busy server's answer that
    // a later request may not get (stale, after the run waited out a pause), asks again
    // through request alone. True when a body came whole, whatever its status; body and reply
    // then say what came. The body lives as long as this object.
    bool Receive(TransferRequest& request, bool stale, std::string_view& body,
                 TransferReply& reply);

    // Waits for the early request's end, leaving its answer for Receive; whether the server
    // answered it.
    bool Wait();

    // Leaves the request: none is sent from here on, and a body being read is left before its
    // next read. Returns when the worker no longer touches the network or the buffer.
    void Halt();

private:
    static unsigned int WorkerBody(void* self);
    void Work();

    TransferRequest m_request;
    int m_capacity;
    std::unique_ptr<char[]> m_buffer;
    SharedText m_progress;
    std::atomic<int> m_halted{0};

    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_bRunning = false;
    bool m_bMade = false; // the worker was started
    int m_iResult = 0;
    int m_iLength = 0;
    TransferReply m_reply;
};
