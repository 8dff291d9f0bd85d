/*
 * Walks the name once, judging each segment when its separator or the final zero is reached and
 * other bytes as they pass.
 */
#include "update/manifest_name.h"

#include <cstring>

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsForbiddenByte(char c) {
    // Where char is signed, bytes from 128 up are negative and would count as control bytes
    // without the cast.
    return static_cast<unsigned char>(c) < 32 || std::strchr(":*?\"<>|", c) != nullptr;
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
