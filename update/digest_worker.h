// SHA-256 digests worked out on a thread of their own, one at a time, so that the thread that
// asks can do something else meanwhile: the update run pauses after every download, and the
// digest of a signed release's download takes that time instead of adding to it.
#pragma once

#include "update/sha256.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>

class DigestWorker {
public:
    DigestWorker() = default;
    ~DigestWorker();
    DigestWorker(const DigestWorker&) = delete;
    DigestWorker& operator=(const DigestWorker&) = delete;

    // Starts the digest of data, which must stay unchanged until Finish has returned. The
    // thread starts with the first digest; when none can be started, Finish works it out.
    void Start(const void* data, std::size_t length);

    // The digest started last, once it is worked out.
    std::optional<Sha256Digest> Finish();

private:
    void Work();

    std::mutex m_lock;
    std::condition_variable m_changed;
    const void* m_pData = nullptr;
    std::size_t m_nLength = 0;
    bool m_bAsked = false; // a digest is asked for and not worked out yet
    bool m_bQuit = false;
    bool m_bThreadless = false;
    std::optional<Sha256Digest> m_digest;
    std::thread m_thread;
};
