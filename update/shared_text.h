// A text that one thread replaces and another copies, each seeing it whole.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

// The lock is held only for the copy in or out, so a writer that replaces the text before
// every 100-byte read and a reader that copies it every 100 ms never wait on each other for
// long. Replacing reuses the string's storage, so a steady writer does not allocate.
class SharedText {
public:
    void Set(std::string_view text) {
        std::lock_guard lock(m_mutex);
        m_strText.assign(text);
    }

    std::string Get() const {
        std::lock_guard lock(m_mutex);
        return m_strText;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_strText;
};
