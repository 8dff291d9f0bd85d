// The registry's hive parser on any bytes: it never crashes, and what it accepts is written
// back to the very same text.
#include "registry/hive.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto hive = plat::registry::parse_hive(std::string(text));
    if (hive && plat::registry::format_hive(*hive) != text) std::abort();
    return 0;
}
