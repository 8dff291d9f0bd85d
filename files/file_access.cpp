#include "files/file_access.h"

#include "files/temp_file.h"

#include "win32/crt.h"
#include "win32/files.h"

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

bool is_drive(const std::string& text) {
    return text.size() == 2 && text[1] == ':';
}

bool is_folder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder that holds a file name: "" when the name has no separator (the current
// directory, or that of a drive for "C:name"), the root for "\name" and "C:\name".
std::string folder_of(const std::string& name) {
    const auto last = name.find_last_of("\\/");
    if (last == std::string::npos) return is_drive(name.substr(0, 2)) ? name.substr(0, 2) : "";
    const std::string folder = name.substr(0, last);
    return folder.empty() || is_drive(folder) ? name.substr(0, last + 1) : folder;
}

// Writes every byte through the descriptor of the new, empty temporary file and closes it;
// true only when all of them went in. The file is not flushed to the disk here: see
// write_replacing.
bool fill_file(int fd, const void* data, int length) {
    const bool written = length == 0 || _write(fd, data, static_cast<unsigned>(length)) == length;
    return _close(fd) == 0 && written;
}

// Gives temp the name target. A file already there hands on its permissions (so its readers
// keep their access) and is replaced over its read-only flag too; when that fails, the target
// keeps its flag. The flag is the name's own: a symbolic link is replaced, never changed.
bool take_name(const char* temp, const char* target) {
    const DWORD attributes = GetFileAttributesA(target);
    const bool read_only = attributes != INVALID_FILE_ATTRIBUTES &&
                           !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                           (attributes & FILE_ATTRIBUTE_READONLY);
    if (read_only) _chmod(target, _S_IREAD | _S_IWRITE);
    // A replaced file keeps its mode; a new one keeps the mode it was made with. A file that
    // another writer makes between the two steps is then replaced as any existing file is.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (ReplaceFileA(target, temp, nullptr, 0, nullptr, nullptr)) return true;
        if (GetLastError() != ERROR_FILE_NOT_FOUND) break;
        if (MoveFileExA(temp, target, 0)) return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    if (read_only) _chmod(target, _S_IREAD);
    return false;
}

// WriteWholeFile with the _open permission of a new file.
int write_replacing(const char* name, const void* data, int length, int permission) {
    if (!name || !*name || length < 0 || (length > 0 && !data)) return 0;
    const std::string target = name;
    const std::string folder = folder_of(target);
    if (!folder.empty()) CreateFolderPath(folder.c_str());

    // The bytes go to a new file beside the target, which then takes the target's name in one
    // step: however the process ends, the target holds its old content or the new one, whole.
    // Neither step waits for the disk: two flushes per file cost more than fetching the file.
    // A power cut may still leave a new file short (ext4 and its kind flush a file that
    // replaces another by rename), and the next update fetches every file whose size or
    // checksum is off.
    std::string temp;
    const int fd = CreateTempFile(folder, permission, temp);
    if (fd == -1) return 0;
    if (fill_file(fd, data, length) && take_name(temp.c_str(), name)) return 1;
    DeleteFileA(temp.c_str());
    return 0;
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
