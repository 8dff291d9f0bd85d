// FindFirstFileA and friends over a snapshot of the folder taken at the first call.
#include "win32/find_file.h"
#include "find/wildcard.h"
#include "fs/path_view.h"
#include "kernel/kernel_object.h"
#include "text/cp1250.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace {

// The state behind a search handle. entries holds full copies made by FindFirstFileA, so files
// added or removed later do not change a running search; next is the index of the entry
// FindNextFileA hands out.
struct FolderSearch : KernelObject {
    std::vector<WIN32_FIND_DATAA> entries;
    std::size_t next = 0;
};

FILETIME file_time(const timespec& time) {
    // 100-nanosecond steps since 1601-01-01.
    constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600ull;
    // The Unix epoch itself becomes 116444736000000000. A time before 1970 has a negative tv_sec,
    // whose unsigned form wraps back to the right sum when the offset is added.
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(time.tv_sec) + kSecondsFrom1601To1970) * 10000000ull +
        static_cast<std::uint64_t>(time.tv_nsec) / 100;
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Returns false, with out untouched, for an entry that cannot be reported; the caller then leaves
// it out of the listing.
bool describe(const std::string& folder, const std::string& linux_name, WIN32_FIND_DATAA& out) {
    const std::string name = plat::text::cp1250_from_utf8(linux_name);
    // The length counts after conversion to Windows-1250, and one byte must stay free for the
    // closing zero.
    if (name.size() >= MAX_PATH) return false;
    struct stat info {};
    // stat describes the target of a link; when that fails, as for a dangling link, lstat
    // describes the link itself, so the name is still listed.
    if (::stat((folder + "/" + linux_name).c_str(), &info) != 0 &&
        ::lstat((folder + "/" + linux_name).c_str(), &info) != 0)
        return false;
    out = WIN32_FIND_DATAA{};
    if (S_ISDIR(info.st_mode)) out.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    if (!(info.st_mode & S_IWUSR)) out.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    // FILE_ATTRIBUTE_NORMAL is only valid alone, hence the test after the other bits.
    if (out.dwFileAttributes == 0) out.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    out.ftCreationTime = file_time(info.st_ctim);
    out.ftLastAccessTime = file_time(info.st_atim);
    out.ftLastWriteTime = file_time(info.st_mtim);
    const auto size = static_cast<std::uint64_t>(S_ISDIR(info.st_mode) ? 0 : info.st_size);
    // A file of 5368709120 bytes gives high 1 and low 1073741824.
    out.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    out.nFileSizeLow = static_cast<DWORD>(size);
    std::memcpy(out.cFileName, name.c_str(), name.size() + 1);
    return true;
}

// Null also for a handle to another kind of kernel object.
std::shared_ptr<FolderSearch> search_of(HANDLE handle) {
    return std::dynamic_pointer_cast<FolderSearch>(plat::kernel::object_of(handle));
}

} // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string_view text(pattern);
    const std::size_t cut = text.find_last_of("\\/");
    // The separator stays with the folder: "C:\data\*.txt" splits into "C:\data\" and "*.txt", and
    // "C:\*" keeps its root "C:\".
    const std::string folder_text(cut == std::string_view::npos ? "." : text.substr(0, cut + 1));
    const std::string name_pattern(cut == std::string_view::npos ? text : text.substr(cut + 1));
    const auto folder = plat::fs::linux_path(folder_text);
    DIR* listing = folder ? ::opendir(folder->c_str()) : nullptr;
    if (!listing) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        // Matching uses the Windows-1250 form, but the list keeps the Linux name, which describe
        // needs to find the file.
        if (plat::find::wildcard_match(name_pattern, plat::text::cp1250_from_utf8(name)))
            names.push_back(name);
    }
    ::closedir(listing);
    // readdir promises no order; sorting by bytes makes the listing repeatable.
    std::sort(names.begin(), names.end());

    auto search = std::make_shared<FolderSearch>();
    for (const std::string& name : names) {
        WIN32_FIND_DATAA entry;
        if (describe(*folder, name, entry)) search->entries.push_back(entry);
    }
    // Tested after describe, so it covers both no match and matches that could not be described.
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = search->entries[0];
    search->next = 1;
    SetLastError(ERROR_SUCCESS);
    return plat::kernel::open_handle(std::move(search));
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data) {
    const auto search = search_of(handle);
    if (!search || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The handle stays open at the end, and further calls give the same answer until FindClose.
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = search->entries[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    // The type check comes first, so a handle of another kind is refused and left open.
    if (!search_of(handle) || !plat::kernel::close_handle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
