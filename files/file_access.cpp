#include "files/file_access.h"

#include "files/pending_file.h"

#include "win32/crt.h"
#include "win32/files.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

namespace {

// The work buffer of the folder walk holds 300 bytes: longer paths are refused.
constexpr std::size_t max_folder_path = 299;

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_folder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// WriteWholeFile with the _open permission of a new file. The bytes go to a new file beside
// the target, which then takes the target's name in one step: however the process ends, the
// target holds its old content or the new one, whole.
int write_replacing(const char* name, const void* data, int length, int permission) {
    if (!name || !*name || length < 0 || (length > 0 && !data)) return 0;
    PendingFile file;
    return file.Start(name, permission) && file.Write(data, static_cast<std::size_t>(length)) &&
                   file.Install()
               ? 1
               : 0;
}

} // namespace

int ReadWholeFile(const char* name, char** data, int* size) {
    if (!name || !data || !size) return 0;
    const int fd = _open(name, _O_RDONLY | _O_BINARY);
    if (fd == -1) return 0;
    const long length = _filelength(fd);
    char* buffer = length >= 0 && length < INT_MAX ? new (std::nothrow) char[length + 1] : nullptr;
    const bool complete = buffer && _read(fd, buffer, static_cast<unsigned>(length)) == length;
    _close(fd);
    if (!complete) {
        delete[] buffer;
        return 0;
    }
    buffer[length] = '\0';
    *data = buffer;
    *size = static_cast<int>(length);
    return 1;
}

std::int64_t FileLength(const char* name) {
    if (!name) return -1;
    const int fd = _open(name, _O_RDONLY | _O_BINARY);
    if (fd == -1) return -1;
    const long length = _filelength(fd);
    _close(fd);
    return length;
}

int ReadFileInPieces(const char* name, std::int64_t length, char* piece, std::size_t pieceSize,
                     const std::function<void(const char*, std::size_t)>& take) {
    if (!name || !piece || pieceSize == 0) return 0;
    const int fd = _open(name, _O_RDONLY | _O_BINARY);
    if (fd == -1) return 0;
    bool whole = _filelength(fd) == length;
    std::int64_t left = length;
    while (whole && left > 0) {
        const unsigned want = static_cast<unsigned>(
            std::min<std::int64_t>(left, static_cast<std::int64_t>(pieceSize)));
        const int read = _read(fd, piece, want);
        if (read <= 0) {
            whole = false;
            break;
        }
        take(piece, static_cast<std::size_t>(read));
        left -= read;
    }
    _close(fd);
    return whole ? 1 : 0;
}

int ReadFileIdentity(const char* name, FileIdentity& identity) {
    if (!name) return 0;
    const int fd = _open(name, _O_RDONLY | _O_BINARY);
    if (fd == -1) return 0;
    _file_identity read{};
    const bool ok = _fidentity(fd, &read) == 0;
    _close(fd);
    if (!ok) return 0;
    identity = {read.size, read.modified, read.device, read.number};
    return 1;
}

int WriteWholeFile(const char* name, const void* data, int length) {
    return write_replacing(name, data, length, _S_IREAD | _S_IWRITE);
}

int WritePrivateFile(const char* name, const void* data, int length) {
    return write_replacing(name, data, length, _S_IREAD | _S_IWRITE | _S_IPRIVATE);
}

int CreateFolderPath(const char* path) {
    if (!path) return 1;
    const std::string whole = path;
    if (whole.size() > max_folder_path) return 0;

    // Each prefix that ends before a separator, and the whole path, must be a folder or be made
    // one, from the root outwards. A leading drive ("C:" or "C:\") and a leading single
    // separator (the current drive's root) are not made, only required.
    std::size_t start = 0;
    if (whole.size() >= 2 && whole[1] == ':') {
        start = whole.size() > 2 && is_separator(whole[2]) ? 3 : 2;
        if (!is_folder(whole.substr(0, start))) return 0;
    } else if (!whole.empty() && is_separator(whole[0])) {
        start = 1;
        if (!is_folder(whole.substr(0, 1))) return 0;
    }
    // An empty segment ("\\share", "a\\b") can be neither entered nor made; refuse it before
    // anything is made.
    for (std::size_t at = start; at < whole.size(); ++at)
        if (is_separator(whole[at]) && (at == start || is_separator(whole[at - 1]))) return 0;
    while (start < whole.size()) {
        const auto end = whole.find_first_of("\\/", start);
        const std::string prefix = whole.substr(0, end);
        if (!is_folder(prefix) && _mkdir(prefix.c_str()) != 0 && !is_folder(prefix)) return 0;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return 1;
}
