// The Win32 calls on files by name of win32/files.h.
#include "win32/files.h"

#include "fs/file_system.h"
#include "fs/surface.h"

using namespace plat::fs;

DWORD GetFileAttributesA(LPCSTR name) {
    const auto path = surface_path(name);
    if (!path) return INVALID_FILE_ATTRIBUTES;
    const auto found = attributes(*path);
    // The error must be checked before the value, which is empty after a failed lookup.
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

BOOL DeleteOwnFileA(LPCSTR name) {
    const auto path = surface_path(name);
    // Stricter than DeleteFileA: remove_own_file takes only a regular, owner-writable file
    // belonging to the effective user, and follows no link in the folders of a relative path.
    return path && report(remove_own_file(*path)) ? TRUE : FALSE;
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags) {
    const auto from = surface_path(existing);
    // The target is converted only once the source name has been accepted.
    const auto to = from ? surface_path(target) : std::nullopt;
    if (!to) return FALSE;
    const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
    const bool write_through = flags & MOVEFILE_WRITE_THROUGH;
    // With write_through the folders are synced after the rename, so FALSE can also mean that the
    // file has moved but the sync failed.
    return report(move_file(*from, *to, replace, write_through)) ? TRUE : FALSE;
}

BOOL ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD, LPVOID, LPVOID) {
    // No backup is ever made, so a request for one is refused before anything changes.
    if (backup) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto target = surface_path(replaced);
    const auto source = target ? surface_path(replacement) : std::nullopt;
    return source && report(replace_file(*target, *source)) ? TRUE : FALSE;
}
