#include "update/prefetcher.h"

#include "framework/win_thread.h"
#include "win32/synch.h"

#include <algorithm>
#include <chrono>

namespace {

// How often a waiting run publishes the progress of the try it waits for, and looks whether
// it can do something else meanwhile.
constexpr std::chrono::milliseconds kWaitSlice{20};

} // namespace

struct Prefetcher::Job {
    enum class State { queued, running, done };
    int iNumber = 0;
    std::string strObject;
    BodySink* pSink = nullptr;
    BodyRange range;
    int iDisplayTotal = 0;
    int iSize = 0;
    State state = State::queued;
    bool bOverlapped = false; // another try ran at some moment while this one ran
    SharedText progress;
    PrefetchedTry outcome;
};

Prefetcher::Prefetcher(const TransferRequest& request) : m_request(request) {
    m_request.pHaltFlag = &m_halted;
}

Prefetcher::~Prefetcher() {
    Halt();
}

bool Prefetcher::HasRoom(int size) const {
    std::lock_guard lock(m_mutex);
    if (m_bSerial || m_halted.load() != 0) return false;
    if (m_jobs.empty()) return true;
    return static_cast<int>(m_jobs.size()) < kEntriesAhead && m_bytesAhead + size <= kBytesAhead;
}

int Prefetcher::Queue(const std::string& object, BodySink& sink, const BodyRange& range,
                      int displayTotal, int size) {
    std::lock_guard lock(m_mutex);
    auto job = std::make_unique<Job>();
    job->iNumber = m_nextNumber++;
    job->strObject = object;
    job->pSink = &sink;
    job->range = range;
    job->iDisplayTotal = displayTotal;
    job->iSize = size;
    m_bytesAhead += size;
    const int number = job->iNumber;
    m_jobs.push_back(std::move(job));
    StartWorkerIfNeeded();
    m_workReady.notify_one();
    return number;
}

std::optional<PrefetchedTry> Prefetcher::Take(int number, SharedText& progress,
                                              const std::function<bool()>& idle) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        Job* job = Find(number);
        if (!job) return std::nullopt;
        progress.Set(job->progress.Get());
        const bool done = job->state == Job::State::done;
        const bool dropped =
            job->state == Job::State::queued && (m_bSerial || m_workers == 0 || m_halted != 0);
        if (done || dropped) {
            std::optional<PrefetchedTry> outcome;
            if (done) outcome = job->outcome;
            m_bytesAhead -= job->iSize;
            std::erase_if(m_jobs, [&](const auto& kept) { return kept->iNumber == number; });
            return outcome;
        }
        // A stopped run halts every try at once; the destructor waits for their end.
        if (m_request.StopAsked()) {
            m_halted = 1;
            m_workReady.notify_all();
            return std::nullopt;
        }
        lock.unlock();
        const bool worked = idle && idle();
        lock.lock();
        if (!worked) m_jobDone.wait_for(lock, kWaitSlice);
    }
}

void Prefetcher::Failed() {
    std::lock_guard lock(m_mutex);
    EndOverlap();
}

void Prefetcher::Widen() {
    std::lock_guard lock(m_mutex);
    if (m_bSerial) return;
    m_window = kRequestsInFlight;
    StartWorkerIfNeeded();
    m_workReady.notify_all();
}

void Prefetcher::Halt() {
    std::unique_lock lock(m_mutex);
    m_halted = 1;
    m_workReady.notify_all();
    m_jobDone.wait(lock, [this] { return m_workers == 0; });
}

unsigned int Prefetcher::WorkerBody(void* self) {
    static_cast<Prefetcher*>(self)->Work();
    return 0;
}

void Prefetcher::Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_halted != 0) break;
        Job* next = nullptr;
        if (!m_bSerial && m_running < m_window)
            for (const auto& job : m_jobs)
                if (job->state == Job::State::queued) {
                    next = job.get();
                    break;
                }
        if (!next) {
            m_workReady.wait(lock);
            continue;
        }
        // Tries that run at the same moment share the connections and the disk: each of them
        // may be why another got no answer or no room, also one that ended before the other.
        if (m_running > 0) {
            next->bOverlapped = true;
            for (const auto& job : m_jobs)
                if (job->state == Job::State::running) job->bOverlapped = true;
        }
        next->state = Job::State::running;
        ++m_running;
        TransferRequest request = m_request;
        request.strObject = next->strObject;
        request.pProgressText = &next->progress;
        lock.unlock();
        PrefetchedTry outcome;
        outcome.iResult = request.Stream(kTransferAgent, next->range, *next->pSink,
                                         next->iDisplayTotal, outcome.reply);
        // Every try ends with a short pause, also one made ahead.
        Sleep(1);
        lock.lock();
        --m_running;
        outcome.bCrowded = next->bOverlapped;
        next->outcome = outcome;
        next->state = Job::State::done;
        Ended(*next);
        m_jobDone.notify_all();
    }
    --m_workers;
    m_jobDone.notify_all();
}

void Prefetcher::Ended(Job& job) {
    if (job.outcome.iResult != 0) {
        if (m_bSerial || m_window == kRequestsInFlight) return;
        m_window = kRequestsInFlight;
        StartWorkerIfNeeded();
        m_workReady.notify_all();
        return;
    }
    // A try stopped by the run is no failure of the server's.
    if (m_halted == 0) EndOverlap();
}

void Prefetcher::EndOverlap() {
    m_bSerial = true;
    m_window = 1;
}

void Prefetcher::StartWorkerIfNeeded() {
    if (m_halted != 0 || m_bSerial) return;
    int queued = 0;
    for (const auto& job : m_jobs)
        if (job->state == Job::State::queued) ++queued;
    const int wanted = std::min(queued, m_window - m_running);
    while (m_workers - m_running < wanted && m_workers < kRequestsInFlight) {
        CWinThread* worker = AfxBeginThread(&Prefetcher::WorkerBody, this);
        if (!worker) return;
        ++m_workers;
    }
}

Prefetcher::Job* Prefetcher::Find(int number) {
    for (const auto& job : m_jobs)
        if (job->iNumber == number) return job.get();
    return nullptr;
}
