// Arbitrary bytes as a manifest: every line must be cut, parsed and name-checked without
// reading or writing outside the input, and the loop must always move on.
#include "update/manifest.h"
#include "update/manifest_name.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > INT_MAX) return 0;
    const auto* manifest = reinterpret_cast<const char*>(data);
    const int length = static_cast<int>(size);
    int pos = 0;
    while (pos < length) {
        const int start = pos;
        const std::string_view line = NextManifestLine(manifest, length, pos);
        if (pos <= start || pos > length) std::abort();
        if (line.data() != manifest + start || line.size() > std::size_t(pos - start)) std::abort();
        const auto entry = ParseManifestLine(line);
        if (!entry) continue;
        if (entry->strName.size() > kMaxManifestLine || entry->iSize < 0 || entry->iChecksum < 0)
            std::abort();
        if (line.substr(0, entry->strName.size()) != entry->strName) std::abort();
        IsSafeManifestName(entry->strName.c_str());
    }
    return 0;
}
