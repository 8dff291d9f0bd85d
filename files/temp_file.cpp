#include "files/temp_file.h"

#include "win32/crt.h"
#include "win32/files.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kPrefix[] = "tlg";
constexpr char kSuffix[] = ".TMP";
constexpr std::size_t kDigits = 16;
// A name taken already is a near impossibility with 64 random bits; a few tries settle it.
constexpr int kTries = 8;

// "<folder>\<name>", without a doubled separator, and "C:name" for a bare drive (the current
// directory of drive C:). A Linux path (one that begins with "/") takes "/": in it "\" is a
// character of a name.
std::string InFolder(const std::string& folder, const char* name) {
    const bool bare_drive = folder.size() == 2 && folder[1] == ':';
    if (folder.empty() || bare_drive || folder.back() == '\\' || folder.back() == '/')
        return folder + name;
    return folder + (folder.front() == '/' ? "/" : "\\") + name;
}

} // namespace

int CreateTempFile(const std::string& folder, int permission, std::string& name) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        unsigned int high = 0, low = 0;
        if (rand_s(&high) != 0 || rand_s(&low) != 0) return -1;
        char stem[sizeof kPrefix + kDigits + sizeof kSuffix];
        std::snprintf(stem, sizeof stem, "%s%08X%08X%s", kPrefix, high, low, kSuffix);
        name = InFolder(folder, stem);
        const int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, permission);
        if (fd != -1 || GetLastError() != ERROR_ALREADY_EXISTS) return fd;
    }
    return -1;
}

bool IsTempFileName(const char* name) {
    const std::size_t prefix = sizeof kPrefix - 1, suffix = sizeof kSuffix - 1;
    if (std::strlen(name) != prefix + kDigits + suffix ||
        std::strncmp(name, kPrefix, prefix) != 0 ||
        std::strcmp(name + prefix + kDigits, kSuffix) != 0)
        return false;
    for (std::size_t i = prefix; i < prefix + kDigits; ++i)
        if (!std::strchr("0123456789ABCDEF", name[i])) return false;
    return true;
}
