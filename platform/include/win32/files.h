// Files and folders by name. Names are Windows paths in Windows-1250: "Z:\" is the Linux root,
// "C:\" a per-user folder, other drives do not exist; a name beginning with "/" is a Linux
// path; "\" and "/" both separate; names are case-sensitive.
#pragma once

#include "win32/base.h"

constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

// A file without its owner's write bit is read-only. The flag belongs to the name itself, as
// on Windows: a symbolic link is never read-only (a link to a folder is a folder).
DWORD GetFileAttributesA(LPCSTR name);
// A read-only file is not deleted (ERROR_ACCESS_DENIED).
BOOL DeleteFileA(LPCSTR name);
// The layer's own, for sweeping leftovers in folders other users may reach: deletes name only
// when it is a regular file of the calling user and not read-only (else ERROR_ACCESS_DENIED),
// and never through a symbolic link, neither the name itself nor a folder of a relative name
// (ERROR_PATH_NOT_FOUND).
BOOL DeleteOwnFileA(LPCSTR name);
// Renames within one file system (else ERROR_NOT_SAME_DEVICE). An existing target needs
// MOVEFILE_REPLACE_EXISTING and must not be read-only; MOVEFILE_WRITE_THROUGH returns only
// when the new name is on the disk.
BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags);
// The replacement takes the name of the replaced file and its permissions (the mode of its
// owner, group and others), so its readers keep their access. The replaced file must exist
// (ERROR_FILE_NOT_FOUND) and must not be a folder or read-only (ERROR_ACCESS_DENIED); a
// symbolic link is replaced by the file, which keeps its own permissions. No backup is made:
// a backup name fails the call (ERROR_INVALID_PARAMETER). Flags are not used.
BOOL ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID exclude,
                  LPVOID reserved);
