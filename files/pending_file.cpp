#include "files/pending_file.h"

#include "files/file_access.h"
#include "files/temp_file.h"

#include "win32/crt.h"
#include "win32/files.h"

namespace {

bool is_drive(const std::string& text) {
    return text.size() == 2 && text[1] == ':';
}

// The folder that holds a file name: "" when the name has no separator (the current
// directory, or that of a drive for "C:name"), the root for "\name" and "C:\name".
std::string folder_of(const std::string& name) {
    const auto last = name.find_last_of("\\/");
    if (last == std::string::npos) return is_drive(name.substr(0, 2)) ? name.substr(0, 2) : "";
    const std::string folder = name.substr(0, last);
    return folder.empty() || is_drive(folder) ? name.substr(0, last + 1) : folder;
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

} // namespace

PendingFile::~PendingFile() {
    Drop();
}

bool PendingFile::Start(const std::string& target, int permission) {
    Drop();
    if (target.empty()) return false;
    const std::string folder = folder_of(target);
    if (!folder.empty()) CreateFolderPath(folder.c_str());
    m_fd = CreateTempFile(folder, permission, m_temp);
    if (m_fd == -1) {
        m_temp.clear();
        return false;
    }
    m_target = target;
    return true;
}

bool PendingFile::Write(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0 && m_fd != -1) {
        const unsigned piece = length > (1u << 30) ? (1u << 30) : static_cast<unsigned>(length);
        const int written = _write(m_fd, bytes, piece);
        if (written <= 0) return false;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return length == 0;
}

bool PendingFile::Install() {
    if (m_fd == -1) return false;
    // Neither the write nor the rename waits for the disk: two flushes per file cost more
    // than fetching the file. A power cut may still leave a new file short (ext4 and its kind
    // flush a file that replaces another by rename), and the next update fetches every file
    // whose size or checksum is off.
    const bool closed = _close(m_fd) == 0;
    m_fd = -1;
    if (closed && take_name(m_temp.c_str(), m_target.c_str())) {
        m_temp.clear();
        return true;
    }
    Drop();
    return false;
}

void PendingFile::Drop() {
    if (m_fd != -1) _close(m_fd);
    m_fd = -1;
    if (!m_temp.empty()) DeleteFileA(m_temp.c_str());
    m_temp.clear();
}
