// The Win32 calls on files by name of win32/files.h.
#include "win32/files.h"

#include "fs/file_system.h"
#include "fs/surface.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

using namespace plat::fs;

namespace {

// A number from 1 to 0xFFFF that differs between threads and processes as far as it can.
UINT random_temp_number() {
    thread_local std::minstd_rand generator(static_cast<unsigned>(
        std::hash<std::thread::id>{}(std::this_thread::get_id()) ^
        static_cast<std::size_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
        (static_cast<std::size_t>(::getpid()) << 16)));
    return 1 + generator() % 0xFFFF;
}

} // namespace

DWORD GetFileAttributesA(LPCSTR name) {
    const auto path = surface_path(name);
    if (!path) return INVALID_FILE_ATTRIBUTES;
    const auto found = attributes(*path);
    if (!report(found.error)) return INVALID_FILE_ATTRIBUTES;
    DWORD result = 0;
    if (found.value.directory) result |= FILE_ATTRIBUTE_DIRECTORY;
    if (found.value.read_only) result |= FILE_ATTRIBUTE_READONLY;
    return result ? result : FILE_ATTRIBUTE_NORMAL;
}

BOOL DeleteFileA(LPCSTR name) {
    const auto path = surface_path(name);
    return path && report(remove_file(*path)) ? TRUE : FALSE;
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags) {
    const auto from = surface_path(existing);
    const auto to = from ? surface_path(target) : std::nullopt;
    if (!to) return FALSE;
    const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
    const bool write_through = flags & MOVEFILE_WRITE_THROUGH;
    return report(move_file(*from, *to, replace, write_through)) ? TRUE : FALSE;
}

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR result) {
    if (!path || !result) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // "<path>\" unless path already ends in a separator or is a bare drive ("C:" names the
    // current directory of drive C:, not its root).
    std::string folder = path;
    const bool bare_drive = folder.size() == 2 && folder[1] == ':';
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/' && !bare_drive)
        folder += '\\';
    const std::string start = folder + std::string(prefix ? prefix : "").substr(0, 3);
    // Room for up to four hex digits, ".TMP" and the zero byte.
    if (start.size() + 9 > MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    const auto name_of = [&](UINT number) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", number & 0xFFFF);
        return start + hex + ".TMP";
    };

    if (unique != 0) {
        const std::string name = name_of(unique);
        std::memcpy(result, name.c_str(), name.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return unique & 0xFFFF;
    }
    // Start at a random number so that threads and processes seldom meet; creating the file
    // exclusively settles any meeting.
    const UINT first = random_temp_number();
    for (UINT step = 0; step < 0xFFFF; ++step) {
        const UINT number = 1 + (first - 1 + step) % 0xFFFF;
        const std::string name = name_of(number);
        const auto file = surface_path(name.c_str());
        if (!file) return 0;
        const int error = create_new_file(*file);
        if (error == EEXIST) continue;
        if (!report(error)) return 0;
        std::memcpy(result, name.c_str(), name.size() + 1);
        return number;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}
