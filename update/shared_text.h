// A text that one thread replaces and another copies, each seeing it whole.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

// A spin lock guards the text, held only for the copy in or out: the transfer replaces the
// text before every 100-byte read and the window copies it every 100 ms, so the two almost
// never meet, and an uncontended spin lock costs a fraction of a mutex. Replacing reuses the
// string's storage, so a steady writer does not allocate.
class SharedText {
public:
    void Set(std::string_view text) {
        Lock();
        m_strText.assign(text);
        Unlock();
    }

    std::string Get() const {
        Lock();
        std::string copy = m_strText;
        Unlock();
        return copy;
    }

private:
    void Lock() const {
        while (m_busy.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    void Unlock() const { m_busy.clear(std::memory_order_release); }

    mutable std::atomic_flag m_busy;
    std::string m_strText;
};
