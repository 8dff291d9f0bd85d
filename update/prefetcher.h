// The first tries of the files a run will need, made ahead of the run on worker threads of
// their own, so that over a long link the requests overlap instead of each waiting its round
// trip after the one before. The run still takes its entries in the manifest's order; it hands
// the prefetcher the first try of each small file it will fetch as soon as it knows of it, and
// takes the try's outcome when it comes to that entry. Each worker is a session of its own and
// so keeps its own connection alive; every body streams into its entry's pending file exactly
// as a try of the run's own does (the same sink, the same 100-byte reads, the same checks).
//
// How many go at once: the first file of a run is asked for alone; once a file has come whole
// (the server serves files) up to kRequestsInFlight go together. Any try that fails ends all
// overlap for the rest of the run, which then asks for one thing at a time as it always did: a
// server in trouble sees no more than one request at a time from us, a proxy that refuses a
// second connection still carries the whole run, and the entries after one that fails for good
// are not asked for.
#pragma once

#include "update/shared_text.h"
#include "update/transfer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Requests in flight at once, each on a connection of its own (so also the connections to the
// server): enough to cover the round trip of a long link with the small files a release mostly
// holds (48 files of a few KB per round trip: a first install of 300 files in about seven round
// trips, as curl --parallel with its 50), few enough to stay well below the connection limits
// of servers and proxies (nginx's 512 per worker). In memory each holds only its transfer's
// fixed buffers, about 256 KiB: 12 MiB at most.
constexpr int kRequestsInFlight = 48;

// First tries queued ahead of the entry the run is at, taken or not: the run checks its entries
// ahead only this far. A try that waits for a lost packet's retransmission (a second for a lost
// connection request) holds back the run, not the link: the tries behind it go on until this
// many wait, about eight round trips' worth of kRequestsInFlight. Each try that is done but not
// yet taken keeps its pending file open, so this stays well below the usual limit of 1,024
// open files of a process.
constexpr int kEntriesAhead = 384;

// The bytes that the tries queued ahead may bring (the manifest's sizes of their files): they
// wait on the disk as pending files until the run comes to them, never in memory.
constexpr std::int64_t kBytesAhead = 16 * 1024 * 1024;

// Only files below this size are fetched ahead: a larger one is bound by the link's rate, not
// its round trip, and keeps its first part across runs, which the run's own tries record as
// they go.
constexpr int kLargestPrefetched = 1024 * 1024;

// What came of a try made ahead.
struct PrefetchedTry {
    int iResult = 0;     // Stream's result
    TransferReply reply; // what the server answered
    // Other tries ran beside it: when it got no answer (a proxy or server that refuses a
    // further connection) or its file could not be written (the others took the disk's last
    // room), they may be the cause, and the run makes it again itself, as its first try.
    bool bCrowded = false;
};

class Prefetcher {
public:
    // Every try goes as request goes (its server, proxy and stop flag), each with its own
    // object and progress text.
    explicit Prefetcher(const TransferRequest& request);
    // Halts the workers first: see Halt.
    ~Prefetcher();
    Prefetcher(const Prefetcher&) = delete;
    Prefetcher& operator=(const Prefetcher&) = delete;

    // Whether a try of a file of size bytes may be queued now, within the bounds above.
    bool HasRoom(int size) const;

    // Queues the first try of object into sink (over range, with displayTotal for its progress
    // text); the number by which Take asks for it. sink must live until that Take returns or
    // the prefetcher is gone.
    int Queue(const std::string& object, BodySink& sink, const BodyRange& range, int displayTotal,
              int size);

    // Waits for the try that Queue numbered, publishing its progress text into progress the
    // while; between slices of the wait, idle() may do other work and tells whether it did.
    // Empty when the run has been stopped, or when the try was never started because overlap
    // has ended (the run then makes it itself). The try is forgotten either way.
    std::optional<PrefetchedTry> Take(int number, SharedText& progress,
                                      const std::function<bool()>& idle);

    // A file came whole (by any try): tries may overlap from now on, unless they have ended.
    void Widen();

    // A try failed (by any cause, of the run's own or ahead): overlap ends for the rest of the
    // run. Tries in flight go on to their end; those not started are left to the run.
    void Failed();

    // No new request from here on: tries not started are never made, and those in flight leave
    // their bodies before the next read, what arrived kept in their pending files. Returns
    // when every worker has stopped touching the network and the sinks.
    void Halt();

private:
    struct Job;
    static unsigned int WorkerBody(void* self);
    void Work();
    void StartWorkerIfNeeded(); // with m_mutex held
    Job* Find(int number);      // with m_mutex held
    void Ended(Job& job);       // with m_mutex held
    void EndOverlap();          // with m_mutex held

    TransferRequest m_request;
    std::atomic<int> m_halted{0};

    mutable std::mutex m_mutex;
    std::condition_variable m_workReady;     // workers wait for a try they may start
    std::condition_variable m_jobDone;       // the run waits for a try's end, Halt for the workers'
    std::deque<std::unique_ptr<Job>> m_jobs; // queued, running and done, in the order queued
    int m_nextNumber = 0;
    int m_workers = 0; // threads that have not yet left Work
    int m_running = 0;
    int m_window = 1;       // tries that may run at once now
    bool m_bSerial = false; // overlap has ended for the rest of the run
    std::int64_t m_bytesAhead = 0;
};
