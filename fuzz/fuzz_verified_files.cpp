// Arbitrary bytes as the record of verified local files: the reader must never read outside
// the input, and a record it takes must be the one spelling of its files.
#include "update/verified_files.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const VerifiedFiles files = ParseVerifiedFiles(text);
    if (!files.empty() && FormatVerifiedFiles(files) != text) std::abort();
    return 0;
}
