/*
 * Gives each thread its cached kernel id, and the time in milliseconds from the monotonic clock.
 */
#include "win32/user.h"

#include <ctime>
#include <unistd.h>

DWORD GetCurrentThreadId() {
    thread_local const DWORD id = static_cast<DWORD>(gettid());
    return id;
}

DWORD GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast keeps the low 32 bits, so the count wraps to zero about every 49.7 days.
    return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                              static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}
