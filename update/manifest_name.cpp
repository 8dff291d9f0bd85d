#include "update/manifest_name.h"

#include <cstring>

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Control bytes (C0 and DEL), the five bytes Windows-1250 leaves without a character (a Linux
// name would get the C1 control of the same value), and the bytes Windows never allows.
bool IsForbiddenByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 0x7F) return true;
    if (byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 || byte == 0x98) return true;
    return std::strchr(":*?\"<>|", c) != nullptr;
}

} // namespace

bool IsSafeManifestName(const char* name) {
    if (name == nullptr || *name == '\0') return false;
    const char* segment = name;
    for (const char* p = name;; ++p) {
        if (*p == '\0' || IsSeparator(*p)) {
            if (p == segment) return false; // empty segment, or a leading separator
            const char last = p[-1];
            if (last == '.' || last == ' ') return false;
            if (*p == '\0') return true;
            segment = p + 1;
        } else if (IsForbiddenByte(*p)) {
            return false;
        }
    }
}
