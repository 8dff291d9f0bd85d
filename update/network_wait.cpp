#include "update/network_wait.h"

#include "win32/environment.h"
#include "win32/synch.h"
#include "win32/wininet.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

constexpr std::chrono::milliseconds kLongestWait{60000};
// How often the routes are looked at meanwhile; also how soon a stop is seen.
constexpr std::chrono::milliseconds kPollSlice{250};

std::chrono::milliseconds WaitBound() {
    char text[16] = {};
    const DWORD length = GetEnvironmentVariableA("TLG_NETWORK_WAIT_MS", text, sizeof text);
    if (length == 0 || length >= sizeof text) return kLongestWait;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0) return kLongestWait;
    return std::min(kLongestWait, std::chrono::milliseconds(value));
}

bool Connected() {
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) != FALSE;
}

} // namespace

bool WaitForNetwork(const std::function<bool()>& stopped) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + WaitBound();
    while (!Connected()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0 || stopped()) return false;
        Sleep(static_cast<DWORD>(std::min(left, kPollSlice).count()));
    }
    return true;
}
