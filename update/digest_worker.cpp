/*
 * One thread, started on first use, hashes one buffer at a time. Start sets m_bAsked, the result
 * clears it, and both sides sleep on the same condition variable. Call Finish before the next
 * Start: a job still under way would clear the flag for the newer one.
 */
#include "update/digest_worker.h"

#include <system_error>

DigestWorker::~DigestWorker() {
    {
        std::lock_guard guard(m_lock);
        m_bQuit = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void DigestWorker::Start(const void* data, std::size_t length) {
    {
        std::lock_guard guard(m_lock);
        m_pData = data;
        m_nLength = length;
        m_digest.reset();
        m_bAsked = true;
        if (!m_thread.joinable() && !m_bThreadless) {
            try {
                m_thread = std::thread([this] { Work(); });
            } catch (const std::system_error&) {
                m_bThreadless = true;
            }
        }
    }
    m_changed.notify_all();
}

std::optional<Sha256Digest> DigestWorker::Finish() {
    std::unique_lock lock(m_lock);
    // Without a thread the hash runs here in the caller, and clearing m_bAsked lets the wait below
    // pass at once.
    if (m_bThreadless && m_bAsked) {
        m_digest = Sha256(m_pData, m_nLength);
        m_bAsked = false;
    }
    m_changed.wait(lock, [this] { return !m_bAsked; });
    return m_digest;
}

void DigestWorker::Work() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bAsked || m_bQuit; });
        if (m_bQuit) return;
        const void* data = m_pData;
        const std::size_t length = m_nLength;
        // Hashing runs unlocked on the copied pointer and length, so the destructor can set
        // m_bQuit meanwhile; its join still waits for this digest.
        lock.unlock();
        const std::optional<Sha256Digest> digest = Sha256(data, length);
        lock.lock();
        m_digest = digest;
        m_bAsked = false;
        m_changed.notify_all();
    }
}
