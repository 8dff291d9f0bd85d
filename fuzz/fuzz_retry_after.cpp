// Arbitrary bytes as a server's Retry-After value.
#include "update/try_pacing.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    const auto pause = ParseRetryAfter(value, now);
    // A pause is never negative, and an empty value is none.
    if (pause && pause->count() < 0) std::abort();
    if (value.empty() && pause) std::abort();
    return 0;
}
