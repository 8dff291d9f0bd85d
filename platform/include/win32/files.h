// Files and folders by name. Names are Windows paths in Windows-1250: "Z:\" is the Linux root,
// "C:\" a per-user folder, other drives do not exist; a name beginning with "/" is a Linux
// path; "\" and "/" both separate; names are case-sensitive.
#pragma once

#include "win32/base.h"

constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

// A file without its owner's write bit is read-only.
DWORD GetFileAttributesA(LPCSTR name);
// A read-only file is not deleted (ERROR_ACCESS_DENIED).
BOOL DeleteFileA(LPCSTR name);
// Renames within one file system (else ERROR_NOT_SAME_DEVICE). An existing target needs
// MOVEFILE_REPLACE_EXISTING and must not be read-only; MOVEFILE_WRITE_THROUGH returns only
// when the new name is on the disk.
BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags);
// With unique 0: creates a new empty file "<path>\<prefix, 3 characters><hex>.TMP" for its
// owner alone, with a number no other file there has, and returns that number. Otherwise only
// forms the name. result needs MAX_PATH bytes.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR result);
