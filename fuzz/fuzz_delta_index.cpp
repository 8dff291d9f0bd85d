// Arbitrary bytes as a delta index: the reader must never read outside the input, and an index
// it takes must be the one spelling of what it read.
#include "update/delta_index.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto index = ParseDeltaIndex(text))
        if (FormatDeltaIndex(*index) != text) std::abort();
    return 0;
}
